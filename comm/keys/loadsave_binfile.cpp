// The walk over a key program and its element steps.
#include "keys/loadsave_binfile.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "corelib/replace_file.h"
#include "corelib/trusted_file.h"
#include "keys/macro_space.h"

// Loads, saves or builds a key program with one walk over its elements. action runs the walk in
// three stages, pre-header, header and post-header, and each element goes through Step, which
// either moves its bytes through the file_action or calls the build table. Counts from one stage
// set the allocations for the next, so a load checks each stage before going on. Loads and saves
// share the same steps, so the order of the steps is the file format. Failures after the action
// code is accepted leave through Fail, which cleans up.
static_assert(std::endian::native == std::endian::little,
              "key files are little-endian and are moved as raw memory");

namespace {

// The fixed part in front of the key block headers: 4 bytes of version, 2 of block count, and 4
// each for the mode and virtual-key headers.
constexpr std::streamoff kHeaderSize = 14;
// Far beyond anything the compiler and linker can produce (a few megabytes at
// most), so a huge file with matching counts cannot exhaust memory either.
constexpr std::streamoff kLargestKeyFile = 16 << 20;

bool IsCode(short code, std::initializer_list<short> codes) {
    for (short c : codes)
        if (c == code) return true;
    return false;
}

bool Reading(short code) { return IsCode(code, {ACTION_LOAD_KOB, ACTION_LOAD_KEY}); }
bool Writing(short code) { return IsCode(code, {ACTION_SAVE_KOB, ACTION_SAVE_KEY}); }
// A load is both reading and creating, a build only creating, a save only writing. Fail depends on
// this to decide whether the program is dropped.
bool Creating(short code) {
    return IsCode(code, {ACTION_LOAD_KOB, ACTION_BUILD_KEYCOMP, ACTION_BUILD_KMAPLINK, ACTION_LOAD_KEY});
}

// A NUL-terminated name or string that starts at offset and ends inside size.
bool StringInside(const char* data, short size, short offset) {
    // For the six bytes "up", NUL, "dn", NUL, offset 3 is accepted and offset 6 is not. Without
    // the last NUL, offset 3 fails as well. The range tests come first so that the length given to
    // memchr is positive.
    return offset >= 0 && offset < size && std::memchr(data + offset, 0, size - offset) != nullptr;
}

std::string Text(long n) { return std::to_string(n); }

}  // namespace

LOADSAVE_BINFILE::LOADSAVE_BINFILE() = default;

LOADSAVE_BINFILE::~LOADSAVE_BINFILE() { Discard(); }

// The bin goes first because its parts refer to records in the header. Clearing the pointers makes
// a second call harmless.
void LOADSAVE_BINFILE::Discard() {
    delete keyprog_bin;
    delete keyprog_header;
    keyprog_bin = nullptr;
    keyprog_header = nullptr;
}

bool LOADSAVE_BINFILE::SetFileName(const char* base) {
    const std::size_t length = std::strlen(base);
    // Five bytes are kept for the extension and the NUL: a base of 35 characters becomes 39 with
    // ".kob" and fills 40 bytes.
    if (length > sizeof kob_name - 5) return false;
    std::snprintf(kob_name, sizeof kob_name, "%s.kob", base);
    std::snprintf(key_name, sizeof key_name, "%s.key", base);
    std::snprintf(kms_name, sizeof kms_name, "%s.kms", base);
    return true;
}

void LOADSAVE_BINFILE::SetDirectory(const std::string& directory) { directory_ = directory; }

// Without a directory the bare name is used, which the system resolves against the current
// directory.
std::string LOADSAVE_BINFILE::PathOf(const char* name) const {
    return directory_.empty() ? std::string(name) : directory_ + "/" + name;
}

// The text is taken by value because callers often pass error_ itself; the copy exists before
// error_ is assigned again.
short LOADSAVE_BINFILE::Fail(std::string why, KEYPROG_HEADER** header, KEYPROG_BIN** bin) {
    error_ = std::move(why);
    if (input.is_open()) input.close();
    // The bytes of a save are still only in memory here, so dropping them leaves the target file
    // as it was.
    if (writing_) {
        writing_ = false;
        output.str({});
    }
    if (fa) {
        fa->source = nullptr;
        fa->sink = nullptr;
    }
    // A failed load or build drops the program, including one this object held from an earlier
    // call, and clears the caller's pointers. A failed save keeps the program, since it existed
    // before.
    if (Creating(fa ? fa->action_code : -1)) {
        Discard();
        *header = nullptr;
        *bin = nullptr;
    }
    return 1;
}

short LOADSAVE_BINFILE::action(KEYPROG_HEADER** header, KEYPROG_BIN** bin, file_action* walk) {
    fa = walk;
    error_.clear();
    const short code = fa->action_code;
    // An unknown code returns before anything is touched, so the caller's pointers and the program
    // held here stay as they are.
    if (!Reading(code) && !Writing(code) && !Creating(code)) {
        error_ = "unknown action code " + Text(code);
        return 1;
    }
    if (Writing(code) && (*header == nullptr || *bin == nullptr))
        return Fail("there is no key program to write", header, bin);

    // Must run before Open, which writes the macro space for this action; macros registered later
    // would not be in it.
    if (code == ACTION_SAVE_KEY && AddAllKeyProgramRexx(*header, *bin) != 0)
        return Fail("a macro of the key program cannot be registered", header, bin);
    if (!Open(code)) return Fail(error_, header, bin);

    if (Creating(code)) {
        Discard();
        // The version and block count go into members first, because the header object cannot be
        // allocated until the number of blocks is known.
        link_load_read_write_preheader(&keycomp_version, &number_of_keyblocks);
        if (Reading(code) && !CheckPreHeader()) return Fail(error_, header, bin);
        keyprog_header = new KEYPROG_HEADER(number_of_keyblocks);
        keyprog_header->keycomp_version = keycomp_version;
        *header = keyprog_header;
    } else {
        // A program passed in from elsewhere replaces the one held here, and from then on this
        // object deletes it. No other owner may delete it too.
        if (keyprog_header != *header) {
            Discard();
            keyprog_header = *header;
            keyprog_bin = *bin;
        }
        link_load_read_write_preheader(&keyprog_header->keycomp_version,
                                       &keyprog_header->number_of_keyblocks);
    }

    link_load_read_write_header(keyprog_header);
    // Has to pass before KEYPROG_BIN is allocated, because that object is built from these counts.
    if (Reading(code) && !CheckCounts()) return Fail(error_, header, bin);

    if (Creating(code)) {
        keyprog_bin = new KEYPROG_BIN(keyprog_header);
        *bin = keyprog_bin;
    }
    link_load_read_write_post_header(keyprog_header, keyprog_bin);
    // Waits until everything is read, since the mode and virtual-key names that are checked stand
    // at the end of the file.
    if (Reading(code) && !CheckReferences()) return Fail(error_, header, bin);

    if (!Close(code)) return Fail(error_, header, bin);
    return 0;
}

bool LOADSAVE_BINFILE::Open(short code) {
    if (Reading(code)) {
        // The macro space is read before the key file is looked at, and its outcome is not tested
        // here, so the load goes on either way.
        if (code == ACTION_LOAD_KEY) ReadMacSpace(PathOf(kms_name).c_str());
        const std::string path = PathOf(code == ACTION_LOAD_KEY ? key_name : kob_name);
        if (std::string refusal = corelib::UntrustedFileReason(path); !refusal.empty()) {
            error_ = refusal;
            return false;
        }
        // Opening at the end makes tellg give the file size, which the later checks compare with
        // the counts. The position must then go back to 0 before the walk reads.
        input.open(path, std::ios::binary | std::ios::ate);
        if (!input.is_open()) {
            error_ = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        fileSize_ = input.tellg();
        input.seekg(0);
        if (fileSize_ > kLargestKeyFile) {
            error_ = path + " is " + Text(fileSize_) + " bytes long, too large for a key program";
            return false;
        }
        fa->source = &input;
    } else if (Writing(code)) {
        // If the macro space cannot be written, the save stops here and the key file is not
        // replaced.
        if (code == ACTION_SAVE_KEY && !WriteMacSpace(PathOf(kms_name).c_str(), error_)) return false;
        // str empties the buffer but leaves the error flags, so clear is needed as well before the
        // stream is used again.
        output.str({});
        output.clear();
        writing_ = true;
        fa->sink = &output;
    }
    return true;
}

// A save touches its .key or .kob file only here, once the whole program has been collected in
// memory. A build has no file and passes through both branches.
bool LOADSAVE_BINFILE::Close(short code) {
    if (Reading(code)) {
        input.close();
        fa->source = nullptr;
    } else if (Writing(code)) {
        fa->sink = nullptr;
        writing_ = false;
        const std::string path = PathOf(code == ACTION_SAVE_KEY ? key_name : kob_name);
        // The state and the bytes are taken before the buffer is emptied, so that the memory is
        // released whichever way the save ends.
        const bool collected = output.good();
        const std::string bytes = output.str();
        output.str({});
        if (!collected) {
            error_ = "cannot write " + path + ": out of memory";
            return false;
        }
        if (!corelib::ReplaceFile(path, bytes, error_)) return false;
    }
    return true;
}

bool LOADSAVE_BINFILE::CheckPreHeader() {
    if (!input || fileSize_ < kHeaderSize) {
        error_ = "the file is " + Text(fileSize_) + " bytes long, shorter than a key program header";
        return false;
    }
    // Each block header takes 8 bytes, so 100 blocks need a file of at least 14 + 800 = 814 bytes.
    // Testing this here keeps a false count from causing a large allocation.
    if (number_of_keyblocks < 0 || kHeaderSize + 8 * std::streamoff(number_of_keyblocks) > fileSize_) {
        error_ = "the number of key blocks (" + Text(number_of_keyblocks) + ") does not fit the file size (" +
                 Text(fileSize_) + " bytes)";
        return false;
    }
    return true;
}

// Adds up the size that the counts describe and requires the file to have exactly that size. With
// one block, 3 bytes of send strings, one condition, no statements, 6 bytes of mode names, one
// mode and no virtual keys, this is 14 + 8 + 3 + 4 + 6 + 4 = 39 bytes.
bool LOADSAVE_BINFILE::CheckCounts() {
    const KEYPROG_HEADER& h = *keyprog_header;
    const MODES_HEADER& m = *h.modes_header;
    const VIRTKEYS_HEADER& v = *h.virtkeys_header;
    // Negative counts are refused before the sum, where one could cancel out another count that is
    // too large and still give the right total.
    if (!input || m.mode_names_size < 0 || m.number_of_modes < 0 || v.virtkey_names_size < 0 ||
        v.number_of_virtkeys < 0) {
        error_ = "the file has a negative mode or virtual-key count";
        return false;
    }
    std::streamoff expected = kHeaderSize + 8 * std::streamoff(h.number_of_keyblocks);
    for (short b = 0; b < h.number_of_keyblocks; ++b) {
        const KEYBLOCK_HEADER& k = h.keyblock_headers[b];
        if (k.sendstring_size < 0 || k.executerexx_size < 0 || k.number_of_key_statements < 0 ||
            k.number_of_conditions < 0) {
            error_ = "key block " + Text(b) + " has a negative count";
            return false;
        }
        // A condition takes 4 bytes, a short for each side.
        expected += k.sendstring_size + k.executerexx_size + 4 * std::streamoff(k.number_of_conditions) +
                    std::streamoff(sizeof(KEY_STATEMENT)) * k.number_of_key_statements;
    }
    // A mode takes 4 bytes besides its name, for the name offset and the initial value; a virtual
    // key takes 2, for its name offset.
    expected += m.mode_names_size + 4 * std::streamoff(m.number_of_modes) + v.virtkey_names_size +
                2 * std::streamoff(v.number_of_virtkeys);
    // The sizes must be equal, so extra bytes at the end are refused just like a file cut short.
    if (expected != fileSize_) {
        error_ = "the counts in the header describe " + Text(expected) + " bytes, the file has " +
                 Text(fileSize_);
        return false;
    }
    return true;
}

// Checks every index and offset the runtime follows later. KEY_OBJECT uses mode indices and string
// offsets without testing them again, so a new kind of reference in the format needs a check here
// as well.
bool LOADSAVE_BINFILE::CheckReferences() {
    if (!input) {
        error_ = "the file ended early while it was read";
        return false;
    }
    const short modes = keyprog_header->modes_header->number_of_modes;
    const short virtkeys = keyprog_header->virtkeys_header->number_of_virtkeys;
    const auto mode_ok = [&](short m) { return m >= 0 && m < modes; };
    const auto virtkey_ok = [&](short k) { return k >= 0 && k < virtkeys; };
    for (short b = 0; b < keyprog_header->number_of_keyblocks; ++b) {
        const KEYBLOCK_BIN& block = *keyprog_bin->keyblocks[b];
        const KEYBLOCK_HEADER& k = *block.keyblock_header;
        const std::string where = "key block " + Text(b);
        // Only operands from MODE_OPERAND_BASE up refer to modes; smaller ones are literals and
        // may have any value. With three modes, MODE_OPERAND_BASE + 2 passes and MODE_OPERAND_BASE
        // + 3 is refused.
        for (short c = 0; c < k.number_of_conditions; ++c)
            for (short operand : {block.left_cond_exp[c], block.right_cond_exp[c]})
                if (operand >= MODE_OPERAND_BASE && !mode_ok(operand - MODE_OPERAND_BASE)) {
                    error_ = where + " tests mode " + Text(operand - MODE_OPERAND_BASE) +
                             ", the program has " + Text(modes);
                    return false;
                }
        for (short n = 0; n < k.number_of_key_statements; ++n) {
            const KEY_STATEMENT& t = block.key_statements[n];
            const std::string statement = where + ", key statement " + Text(n);
            // first_argument is an index only for these two actions. For others, such as SENDCHAR,
            // it has a different meaning and is not limited here.
            if ((t.action == SETMODEVALUE && !mode_ok(t.first_argument)) ||
                (t.action == PRESSVIRTKEY && !virtkey_ok(t.first_argument)) ||
                (t.virtkey != KEY_NOT_USED && !virtkey_ok(t.virtkey))) {
                error_ = statement + " names a mode or virtual key the program does not have";
                return false;
            }
            // Both offsets are tested whatever the action is, so a statement must hold
            // KEY_NOT_USED in the one it does not need.
            if ((t.sendstring_offset != KEY_NOT_USED &&
                 !StringInside(block.sendstring_data.get(), k.sendstring_size, t.sendstring_offset)) ||
                (t.executerexx_offset != KEY_NOT_USED &&
                 !StringInside(block.executerexx_data.get(), k.executerexx_size, t.executerexx_offset))) {
                error_ = statement + " has a string offset outside its block";
                return false;
            }
        }
    }
    const MODES_POST_HEADER& m = *keyprog_bin->modes;
    // FindMode compares these names with strcmp, which relies on the NUL that is checked here.
    for (short i = 0; i < modes; ++i)
        if (!StringInside(m.mode_names.get(), m.modes_header->mode_names_size,
                          m.mode_entries[i].name_offset)) {
            error_ = "the name of mode " + Text(i) + " lies outside the mode names";
            return false;
        }
    const VIRTKEYS_POST_HEADER& v = *keyprog_bin->virtkeys;
    for (short i = 0; i < virtkeys; ++i)
        if (!StringInside(v.virtkey_names.get(), v.virtkeys_header->virtkey_names_size,
                          v.virtkey_name_offsets[i])) {
            error_ = "the name of virtual key " + Text(i) + " lies outside the virtual-key names";
            return false;
        }
    return true;
}

// Null stands for a load or a save, where Step moves bytes instead of calling a build function.
const ELEMENT_FUNCTIONS* LOADSAVE_BINFILE::Table() const {
    switch (fa->action_code) {
        case ACTION_BUILD_KEYCOMP:
            return &keycomp_functions;
        case ACTION_BUILD_KMAPLINK:
            return &kmaplink_functions;
        default:
            return nullptr;
    }
}

// Loads and saves make the same call with the same buffer, which is why one set of steps serves
// both directions. For a build this does nothing.
void LOADSAVE_BINFILE::Transfer(void* buffer, unsigned length) {
    if (Reading(fa->action_code) || Writing(fa->action_code)) fa->action(static_cast<char*>(buffer), length);
}

// Each step either moves the element's bytes or asks the build table for it.
template <class Entry, class Move, class... Args>
void LOADSAVE_BINFILE::Step(Entry ELEMENT_FUNCTIONS::*entry, Move move, Args... args) {
    // While building, a null table entry skips its element, which then keeps whatever value it
    // already had.
    if (const ELEMENT_FUNCTIONS* table = Table()) {
        if (table->*entry) (table->*entry)(args...);
    } else {
        move();
    }
}

// Takes pointers to the two values instead of a header, because a load or build runs this before
// the header exists. A save passes the fields of the existing header.
void LOADSAVE_BINFILE::link_load_read_write_preheader(float* version, short* blocks) {
    link_load_read_write_keycomp_version(version);
    link_load_read_write_number_of_keyblocks(blocks);
}

void LOADSAVE_BINFILE::link_load_read_write_keycomp_version(float* version) {
    Step(
        &ELEMENT_FUNCTIONS::keycomp_version, [&] { Transfer(version, sizeof *version); }, version);
}

void LOADSAVE_BINFILE::link_load_read_write_number_of_keyblocks(short* blocks) {
    Step(
        &ELEMENT_FUNCTIONS::number_of_keyblocks, [&] { Transfer(blocks, sizeof *blocks); }, blocks);
}

// Has to come before the post-header stage, whose loops and lengths are taken from the counts
// moved here.
void LOADSAVE_BINFILE::link_load_read_write_header(KEYPROG_HEADER* header) {
    link_load_read_write_modes_header(header);
    link_load_read_write_virtkeys_header(header);
    for (short b = 0; b < header->number_of_keyblocks; ++b) link_load_read_write_keyblock_header(header, b);
}

// The struct is moved as raw memory, so its field order and sizes are part of the file format; the
// same goes for the other structs moved whole.
void LOADSAVE_BINFILE::link_load_read_write_modes_header(KEYPROG_HEADER* header) {
    Step(
        &ELEMENT_FUNCTIONS::modes_header, [&] { Transfer(header->modes_header.get(), sizeof(MODES_HEADER)); },
        header);
}

void LOADSAVE_BINFILE::link_load_read_write_virtkeys_header(KEYPROG_HEADER* header) {
    Step(
        &ELEMENT_FUNCTIONS::virtkeys_header,
        [&] { Transfer(header->virtkeys_header.get(), sizeof(VIRTKEYS_HEADER)); }, header);
}

// CheckPreHeader and CheckCounts reckon 8 bytes for this struct, so a change to its size must be
// made in both.
void LOADSAVE_BINFILE::link_load_read_write_keyblock_header(KEYPROG_HEADER* header, short block) {
    Step(
        &ELEMENT_FUNCTIONS::keyblock_header,
        [&] { Transfer(&header->keyblock_headers[block], sizeof(KEYBLOCK_HEADER)); }, header, block);
}

// Writes or reads the variable part: for each block its send strings, macro names, conditions and
// statements, then the modes and the virtual keys of the whole program. CheckCounts adds up the
// same parts and has to change together with this order's contents.
void LOADSAVE_BINFILE::link_load_read_write_post_header(KEYPROG_HEADER* header, KEYPROG_BIN* bin) {
    for (short b = 0; b < header->number_of_keyblocks; ++b) {
        const KEYBLOCK_HEADER& k = header->keyblock_headers[b];
        link_load_read_write_keyblock_sendstring_data(bin, b);
        link_load_read_write_keyblock_executerexx_data(bin, b);
        // The two sides alternate in the file although they are separate arrays in memory: two
        // conditions are stored as left 0, right 0, left 1, right 1.
        for (short c = 0; c < k.number_of_conditions; ++c) {
            link_load_read_write_left_cond_exp(bin, b, c);
            link_load_read_write_right_cond_exp(bin, b, c);
        }
        for (short n = 0; n < k.number_of_key_statements; ++n) link_load_read_write_key_statement(bin, b, n);
    }
    link_load_read_write_modes_post_header(bin);
    link_load_read_write_virtkeys_post_header(bin);
}

void LOADSAVE_BINFILE::link_load_read_write_keyblock_sendstring_data(KEYPROG_BIN* bin, short block) {
    KEYBLOCK_BIN& k = *bin->keyblocks[block];
    Step(
        &ELEMENT_FUNCTIONS::sendstring_data,
        [&] {
            // A block without send strings has no bytes in the file, so nothing is moved for it.
            if (k.keyblock_header->sendstring_size > 0)
                Transfer(k.sendstring_data.get(), k.keyblock_header->sendstring_size);
        },
        bin, block);
}

void LOADSAVE_BINFILE::link_load_read_write_keyblock_executerexx_data(KEYPROG_BIN* bin, short block) {
    KEYBLOCK_BIN& k = *bin->keyblocks[block];
    Step(
        &ELEMENT_FUNCTIONS::executerexx_data,
        [&] {
            if (k.keyblock_header->executerexx_size > 0)
                Transfer(k.executerexx_data.get(), k.keyblock_header->executerexx_size);
        },
        bin, block);
}

void LOADSAVE_BINFILE::link_load_read_write_left_cond_exp(KEYPROG_BIN* bin, short block, short cond) {
    Step(
        &ELEMENT_FUNCTIONS::left_cond_exp,
        [&] { Transfer(&bin->keyblocks[block]->left_cond_exp[cond], sizeof(short)); }, bin, block, cond);
}

void LOADSAVE_BINFILE::link_load_read_write_right_cond_exp(KEYPROG_BIN* bin, short block, short cond) {
    Step(
        &ELEMENT_FUNCTIONS::right_cond_exp,
        [&] { Transfer(&bin->keyblocks[block]->right_cond_exp[cond], sizeof(short)); }, bin, block, cond);
}

// The length is sizeof(KEY_STATEMENT), the same value CheckCounts multiplies by the number of
// statements, so the two stay in step if the struct changes.
void LOADSAVE_BINFILE::link_load_read_write_key_statement(KEYPROG_BIN* bin, short block, short statement) {
    Step(
        &ELEMENT_FUNCTIONS::key_statement,
        [&] { Transfer(&bin->keyblocks[block]->key_statements[statement], sizeof(KEY_STATEMENT)); }, bin,
        block, statement);
}

void LOADSAVE_BINFILE::link_load_read_write_modes_post_header(KEYPROG_BIN* bin) {
    MODES_POST_HEADER& m = *bin->modes;
    Step(
        &ELEMENT_FUNCTIONS::modes_post_header,
        [&] {
            const short count = m.modes_header->number_of_modes;
            if (m.modes_header->mode_names_size > 0)
                Transfer(m.mode_names.get(), m.modes_header->mode_names_size);
            // The file holds all name offsets first and then all initial values, while memory
            // keeps them in pairs. Two modes are stored as offset 0, offset 1, value 0, value 1,
            // so these two loops cannot be joined without changing the format.
            for (short i = 0; i < count; ++i) Transfer(&m.mode_entries[i].name_offset, sizeof(short));
            for (short i = 0; i < count; ++i) Transfer(&m.mode_entries[i].initial_value, sizeof(short));
        },
        bin);
}

void LOADSAVE_BINFILE::link_load_read_write_virtkeys_post_header(KEYPROG_BIN* bin) {
    VIRTKEYS_POST_HEADER& v = *bin->virtkeys;
    Step(
        &ELEMENT_FUNCTIONS::virtkeys_post_header,
        [&] {
            const short count = v.virtkeys_header->number_of_virtkeys;
            if (v.virtkeys_header->virtkey_names_size > 0)
                Transfer(v.virtkey_names.get(), v.virtkeys_header->virtkey_names_size);
            // These offsets are the last bytes of the file, so a file that ends early shows up as
            // a failed stream in CheckReferences.
            for (short i = 0; i < count; ++i) Transfer(&v.virtkey_name_offsets[i], sizeof(short));
        },
        bin);
}
