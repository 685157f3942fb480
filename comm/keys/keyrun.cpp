// The keystroke runtime: statement search and execution over a loaded key
// program.
#include "keys/keyrun.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "corelib/config_search.h"

namespace {

// Turns a keystroke into output by searching the loaded key program and running the statement it
// finds. soft_key drives the loop: process_keystroke picks a block whose conditions hold and a
// statement in it, and execute_key_statement runs that statement, possibly naming a virtual key
// that starts another search. Both searches go from the highest index down. The mode values link
// everything: SetModeValue and SETMODEVALUE statements change them, and block conditions read
// them. If no program was loaded, characters go straight to Write.
constexpr short kMaximumPasses = 10;

// A pattern of 2 means "either": it matches state 0 and state 1, while a pattern of 1 matches only
// state 1.
bool FieldMatches(unsigned pattern, unsigned state) { return pattern == 2 || pattern == state; }

bool CodeMatches(short pattern, short code) { return pattern == KEY_ANY || pattern == code; }

}  // namespace

KEY_OBJECT::KEY_OBJECT(const char* base) : fileAction_(ACTION_LOAD_KEY) {
    const corelib::FoundSettings found = corelib::FindSettingsFile(std::string(base) + ".key");
    if (!found.refusal.empty()) {
        keyPath_ = std::string(base) + ".key";
        std::cerr << found.refusal << "; keys go to the line unmapped" << std::endl;
        return;
    }
    if (found.path.empty()) {
        keyPath_ = std::string(base) + ".key";
        std::cerr << "Key program " << keyPath_ << " not found; keys go to the line unmapped" << std::endl;
        return;
    }
    keyPath_ = found.path;
    // The loader looks for the macro space in this directory too, so it must be set before the
    // load. For "/x/vt100.key" it is "/x".
    loader.SetDirectory(found.path.substr(0, found.path.rfind('/')));
    if (!loader.SetFileName(base)) {
        std::cerr << "Key program " << keyPath_ << ": the name is longer than 35 characters; "
                  << "keys go to the line unmapped" << std::endl;
        return;
    }
    // The loader owns the program and these members only point into it. A failed load sets both to
    // null, which is what makes loaded() false.
    if (loader.action(&keyprog_header, &keyprog_bin, &fileAction_) != 0) {
        std::cerr << "Key program " << keyPath_ << " not loaded: " << loader.error()
                  << "; keys go to the line unmapped" << std::endl;
        return;
    }
    const short modes = keyprog_header->modes_header->number_of_modes;
    // A program without modes leaves mode_values null. That holds because the loader has already
    // refused conditions and statements that name a mode the program lacks.
    if (modes > 0) {
        mode_values = std::make_unique<short[]>(modes);
        // The running values are a separate copy, so changing a mode leaves the program's initial
        // values alone.
        for (short m = 0; m < modes; ++m) mode_values[m] = keyprog_bin->modes->mode_entries[m].initial_value;
    }
}

KEY_OBJECT::~KEY_OBJECT() = default;

void KEY_OBJECT::Write(unsigned char c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

void KEY_OBJECT::Write(unsigned char* s) {
    std::fputs(reinterpret_cast<char*>(s), stdout);
    std::fflush(stdout);
}

void KEY_OBJECT::RunRexx(char*) {}

short KEY_OBJECT::soft_key(short ascii, short scan, FLAGS state) {
    if (!loaded()) {
        if (state.AsciiValid) Write(static_cast<unsigned char>(ascii));
        return 1;
    }
    short virtkey = -1;
    short passes = 0;
    // The first pass searches by keystroke, as virtkey is -1; later ones search by the virtual key
    // just pressed. If a key's statement presses virtual key 3 and the statement for 3 sends a
    // character, two passes are made. The limit ends programs whose virtual keys press each other
    // in a circle.
    do {
        short block = -1;
        short statement = -1;
        virtkey = process_keystroke(ascii, scan, state, virtkey, &block, &statement) == 1
                      ? execute_key_statement(block, statement)
                      : -1;
        ++passes;
    } while (virtkey != -1 && passes < kMaximumPasses);
    return passes;
}

short KEY_OBJECT::process_keystroke(short ascii, short scan, FLAGS state, short virtkey, short* block,
                                    short* statement) {
    // Recorded on each pass, because SENDCHAR and SENDKEYSTROKE take the original codes from these
    // members and not from the statement.
    last_ascii = ascii;
    last_scan = scan;
    last_flags = state;
    if (!loaded()) return -1;
    for (short from = keyprog_header->number_of_keyblocks - 1;;) {
        const short b = search_for_keyblock_whose_conditions_are_satisfied(from);
        if (b == -1) return -1;
        const short last = keyprog_header->keyblock_headers[b].number_of_key_statements - 1;
        const short s = search_for_directly_triggered_key_statement(b, ascii, scan, state, virtkey, last);
        if (s != -1) {
            *block = b;
            *statement = s;
            return 1;
        }
        // The block's conditions hold but no statement in it fits, so the search goes on with the
        // blocks below. After block 0 this is -1, which the block search answers with -1, ending
        // the loop.
        from = b - 1;
    }
}

short KEY_OBJECT::search_for_keyblock_whose_conditions_are_satisfied(short from) {
    if (!loaded() || from < 0 || from >= keyprog_header->number_of_keyblocks) return -1;
    for (short b = from; b >= 0; --b)
        if (keyblock_condition_check(b)) return b;
    return -1;
}

short KEY_OBJECT::ConditionValue(short operand) const {
    // Operands below MODE_OPERAND_BASE are literal values; MODE_OPERAND_BASE + 2 reads the current
    // value of mode 2.
    return operand >= MODE_OPERAND_BASE ? mode_values[operand - MODE_OPERAND_BASE] : operand;
}

bool KEY_OBJECT::keyblock_condition_check(short block) {
    if (!loaded() || block < 0 || block >= keyprog_header->number_of_keyblocks) return false;
    const KEYBLOCK_BIN& k = *keyprog_bin->keyblocks[block];
    // All conditions must hold, and each is a test for equality. A block without conditions is
    // therefore active in every mode.
    for (short c = 0; c < k.keyblock_header->number_of_conditions; ++c)
        if (ConditionValue(k.left_cond_exp[c]) != ConditionValue(k.right_cond_exp[c])) return false;
    return true;
}

short KEY_OBJECT::search_for_directly_triggered_key_statement(short block, short ascii, short scan,
                                                              FLAGS state, short virtkey, short from) {
    if (!loaded() || block < 0 || block >= keyprog_header->number_of_keyblocks) return -1;
    const KEYBLOCK_BIN& k = *keyprog_bin->keyblocks[block];
    if (from < 0 || from >= k.keyblock_header->number_of_key_statements) return -1;
    // Going down from the end lets a later statement win over an earlier one for the same key.
    for (short n = from; n >= 0; --n) {
        const KEY_STATEMENT& t = k.key_statements[n];
        // A virtual key press compares the key index alone and ignores codes and flags. In turn, a
        // plain keystroke can match only statements whose virtkey is -1.
        if (virtkey != -1) {
            if (t.virtkey == virtkey) return n;
        } else if (t.virtkey == -1 && CodeMatches(t.ascii_code, ascii) && CodeMatches(t.scan_code, scan) &&
                   FieldMatches(t.flags.Shift, state.Shift) && FieldMatches(t.flags.Cntrl, state.Cntrl) &&
                   FieldMatches(t.flags.Alt, state.Alt) &&
                   FieldMatches(t.flags.AsciiValid, state.AsciiValid) &&
                   FieldMatches(t.flags.ScanValid, state.ScanValid)) {
            return n;
        }
    }
    return -1;
}

short KEY_OBJECT::execute_key_statement(short block, short statement) {
    if (!loaded() || block < 0 || block >= keyprog_header->number_of_keyblocks) return -1;
    KEYBLOCK_BIN& k = *keyprog_bin->keyblocks[block];
    if (statement < 0 || statement >= k.keyblock_header->number_of_key_statements) return -1;
    const KEY_STATEMENT& t = k.key_statements[statement];
    switch (t.action) {
        case SENDCHAR: {
            const short c = t.first_argument == SEND_KEY_ASCII  ? last_ascii
                            : t.first_argument == SEND_KEY_SCAN ? last_scan
                                                                : t.first_argument;
            // Only the low byte is sent: a code of 321 (0x141) goes out as 65 (0x41).
            Write(static_cast<unsigned char>(c & 0xFF));
            return -1;
        }
        // The loader has checked that the offset starts a NUL-terminated string inside this
        // block's data, so the bare pointer is enough for Write.
        case SENDSTRING:
            // An empty string is stored without bytes (offset -1): nothing to send.
            if (t.sendstring_offset != KEY_NOT_USED)
                Write(reinterpret_cast<unsigned char*>(&k.sendstring_data[t.sendstring_offset]));
            return -1;
        case PRESSVIRTKEY:
            // Returning the index makes soft_key search again, this time for a statement bound to
            // that virtual key.
            return t.first_argument;
        case SETMODEVALUE:
            // The index was checked against the number of modes at load time. The new value counts
            // from the next block search on.
            mode_values[t.first_argument] = t.second_argument;
            return -1;
        case EXECUTEREXX:
            if (t.executerexx_offset != KEY_NOT_USED) RunRexx(&k.executerexx_data[t.executerexx_offset]);
            return -1;
        case SENDKEYSTROKE:
            WriteKeystroke();
            return -1;
        default:
            return -1;
    }
}

void KEY_OBJECT::WriteNumber(short n) {
    // The longest short, "-32768", needs seven bytes with its NUL and fits the eight of
    // number_buffer.
    std::snprintf(number_buffer, sizeof number_buffer, "%d", n);
    Write(reinterpret_cast<unsigned char*>(number_buffer));
}

void KEY_OBJECT::WriteKeystroke() {
    // Write takes a non-const pointer, hence the cast. The text is a string literal, so an
    // override of Write must not modify it.
    const auto text = [this](const char* s) {
        Write(reinterpret_cast<unsigned char*>(const_cast<char*>(s)));
    };
    text("AsciiCode=");
    WriteNumber(last_ascii);
    text(",  ScanCode=");
    WriteNumber(last_scan);
    text(",\r\nShift=");
    WriteNumber(last_flags.Shift);
    text(",  Cntrl=");
    WriteNumber(last_flags.Cntrl);
    text(",  Alt=");
    WriteNumber(last_flags.Alt);
    text("\r\nAsciiValid=");
    WriteNumber(last_flags.AsciiValid);
    text(",  ScanValid=");
    WriteNumber(last_flags.ScanValid);
    text("\r\n\r\n");
}

short KEY_OBJECT::FindMode(const char* name) const {
    if (!loaded()) return -1;
    const MODES_POST_HEADER& m = *keyprog_bin->modes;
    for (short i = 0; i < m.modes_header->number_of_modes; ++i)
        if (std::strcmp(&m.mode_names[m.mode_entries[i].name_offset], name) == 0) return i;
    return -1;
}

void KEY_OBJECT::SetModeValue(const char* name, short value) {
    // FindMode also gives -1 when no program is loaded, so the emulation may call this at any
    // time.
    if (const short mode = FindMode(name); mode >= 0) mode_values[mode] = value;
}

short KEY_OBJECT::mode_value(const char* name) const {
    const short mode = FindMode(name);
    return mode >= 0 ? mode_values[mode] : -1;
}
