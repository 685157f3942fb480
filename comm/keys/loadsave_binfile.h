// LOADSAVE_BINFILE: the one walk over a key program. Every use of the binary
// format (compiler save, linker load/merge/save, terminal load) runs the same
// sequence of element steps, so readers and writers cannot disagree.
//
// Reading checks what the format itself does not: the counts in the header
// must add up to the file's size exactly before anything is allocated, and
// every index and offset must point inside the program. A file that fails
// is refused whole (action returns nonzero, header and bin stay null) and
// error() says why. Writing collects the program in memory and then replaces
// the target whole through a new file of its own (corelib/replace_file.h),
// never through a name that someone else may have planted.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "keys/element_functions.h"
#include "keys/file_action.h"
#include "keys/key_program.h"

class LOADSAVE_BINFILE {
public:
    LOADSAVE_BINFILE();
    ~LOADSAVE_BINFILE();
    LOADSAVE_BINFILE(const LOADSAVE_BINFILE&) = delete;
    LOADSAVE_BINFILE& operator=(const LOADSAVE_BINFILE&) = delete;

    // <base>.kob, <base>.key, <base>.kms; false (names unchanged) when base
    // is longer than 35 characters.
    bool SetFileName(const char* base);
    // Directory the three names are opened in; empty = the current one.
    void SetDirectory(const std::string& directory);

    // One whole walk with the code in fa; 0 on success, else error() is set.
    short action(KEYPROG_HEADER** header, KEYPROG_BIN** bin, file_action* fa);
    const std::string& error() const { return error_; }

    ELEMENT_FUNCTIONS* Access_to_KeyCompFunctionPointers() { return &keycomp_functions; }
    ELEMENT_FUNCTIONS* Access_to_kmaplinkFunctionPointers() { return &kmaplink_functions; }

    const char* kob() const { return kob_name; }
    const char* key() const { return key_name; }

    // Element steps, in walk order.
    void link_load_read_write_preheader(float* version, short* blocks);
    void link_load_read_write_keycomp_version(float* version);
    void link_load_read_write_number_of_keyblocks(short* blocks);
    void link_load_read_write_header(KEYPROG_HEADER* header);
    void link_load_read_write_modes_header(KEYPROG_HEADER* header);
    void link_load_read_write_virtkeys_header(KEYPROG_HEADER* header);
    void link_load_read_write_keyblock_header(KEYPROG_HEADER* header, short block);
    void link_load_read_write_post_header(KEYPROG_HEADER* header, KEYPROG_BIN* bin);
    void link_load_read_write_keyblock_sendstring_data(KEYPROG_BIN* bin, short block);
    void link_load_read_write_keyblock_executerexx_data(KEYPROG_BIN* bin, short block);
    void link_load_read_write_left_cond_exp(KEYPROG_BIN* bin, short block, short cond);
    void link_load_read_write_right_cond_exp(KEYPROG_BIN* bin, short block, short cond);
    void link_load_read_write_key_statement(KEYPROG_BIN* bin, short block, short statement);
    void link_load_read_write_modes_post_header(KEYPROG_BIN* bin);
    void link_load_read_write_virtkeys_post_header(KEYPROG_BIN* bin);

private:
    bool Open(short code);
    bool Close(short code);
    bool CheckPreHeader();
    bool CheckCounts();
    bool CheckReferences();
    short Fail(std::string why, KEYPROG_HEADER** header, KEYPROG_BIN** bin);
    void Discard();
    void Transfer(void* buffer, unsigned length);
    template <class Entry, class Move, class... Args>
    void Step(Entry ELEMENT_FUNCTIONS::*entry, Move move, Args... args);
    const ELEMENT_FUNCTIONS* Table() const;
    std::string PathOf(const char* name) const;

    short number_of_keyblocks = 0;
    float keycomp_version = 0;
    std::ifstream input;
    std::ostringstream output;
    KEYPROG_HEADER* keyprog_header = nullptr;
    KEYPROG_BIN* keyprog_bin = nullptr;
    file_action* fa = nullptr;
    ELEMENT_FUNCTIONS keycomp_functions;
    ELEMENT_FUNCTIONS kmaplink_functions;
    char kob_name[40] = {};
    char key_name[40] = {};
    char kms_name[40] = {};

    std::string directory_;
    std::string error_;
    bool writing_ = false;  // a save walk is under way
    std::streamoff fileSize_ = 0;
};
