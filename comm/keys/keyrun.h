// KEY_OBJECT: the keystroke runtime of one terminal. The front end hands it
// every keystroke it does not handle itself (soft_key); the loaded key program
// picks the statement to run from the current mode values, and the result
// leaves only through the virtual Write and RunRexx, which a terminal
// overrides to reach its line. The emulation keeps the program's modes
// ("DECCKM", "DECANM", "LNM", "DECKPAM") current through SetModeValue.
//
// <base>.key is loaded from the first settings place that holds it
// (corelib/config_search.h: $KALTRIX_DATA_DIR, the user's, the system's, the
// installed data; never the current directory), and its macro space
// <base>.kms from beside it. A key file, or a place, that others may change
// is refused with its line, as a missing one is reported.
// A key file that is missing, short or inconsistent is reported on standard
// error and not loaded: loaded() is then false and soft_key passes each
// keystroke that carries a character (AsciiValid) to Write unchanged, so the
// terminal keeps working with unmapped keys.
#pragma once

#include <string>

#include "keys/file_action.h"
#include "keys/flags.h"
#include "keys/key_program.h"
#include "keys/loadsave_binfile.h"

class KEY_OBJECT {
public:
    explicit KEY_OBJECT(const char* base);
    virtual ~KEY_OBJECT();
    KEY_OBJECT(const KEY_OBJECT&) = delete;
    KEY_OBJECT& operator=(const KEY_OBJECT&) = delete;

    // Output of the key program; by default to standard output, flushed.
    virtual void Write(unsigned char c);
    virtual void Write(unsigned char* s);
    // Runs a macro named by an ExecuteRexx statement; by default nothing.
    virtual void RunRexx(char* file);

    // One keystroke; each field of state is 0 or 1. Returns the number of
    // passes made (1 to 10): one, and one more per virtual key pressed.
    short soft_key(short ascii, short scan, FLAGS state);
    // Finds the statement for a keystroke (virtkey -1) or a virtual key press:
    // 1 with block and statement set, or -1.
    short process_keystroke(short ascii, short scan, FLAGS state, short virtkey, short* block,
                            short* statement);
    short search_for_keyblock_whose_conditions_are_satisfied(short from);
    bool keyblock_condition_check(short block);
    short search_for_directly_triggered_key_statement(short block, short ascii, short scan, FLAGS state,
                                                      short virtkey, short from);
    // Runs one statement; returns the virtual key to press next, or -1.
    short execute_key_statement(short block, short statement);
    // Sets the first mode of that name (exact case); unknown names are ignored.
    void SetModeValue(const char* name, short value);

    bool loaded() const { return keyprog_bin != nullptr; }
    // Where the key file was looked for or found, for messages.
    const std::string& key_path() const { return keyPath_; }
    short mode_value(const char* name) const;  // -1 when there is no such mode

private:
    short ConditionValue(short operand) const;
    short FindMode(const char* name) const;
    void WriteKeystroke();
    void WriteNumber(short n);

    file_action fileAction_;
    LOADSAVE_BINFILE loader;
    KEYPROG_HEADER* keyprog_header = nullptr;
    KEYPROG_BIN* keyprog_bin = nullptr;
    std::unique_ptr<short[]> mode_values;
    short last_ascii = 0;
    short last_scan = 0;
    FLAGS last_flags{};
    char number_buffer[8] = {};
    std::string keyPath_;
};
