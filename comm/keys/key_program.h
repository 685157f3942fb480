// The records of a key program as it lives in memory. The fixed-size records
// (block headers, key statements) are also their own on-disk form; the
// variable parts are sized from the header before anything is filled in, so
// LOADSAVE_BINFILE can read, write or build every element in one walk.
#pragma once

#include <memory>
#include <vector>

#include "keys/flags.h"

// Action codes of a key statement.
enum : short {
    SENDCHAR = 0,
    SENDSTRING = 1,
    PRESSVIRTKEY = 2,
    SETMODEVALUE = 3,
    EXECUTEREXX = 4,
    SENDKEYSTROKE = 5,
};

// Values with a meaning of their own in the words of a key statement.
constexpr short KEY_ANY = 1000;            // ascii_code / scan_code: any
constexpr short KEY_NOT_USED = -1;         // ascii_code / scan_code / virtkey / offsets
constexpr short SEND_KEY_ASCII = 1001;     // SendChar: the keystroke's ASCII code
constexpr short SEND_KEY_SCAN = 1002;      // SendChar: the keystroke's scan code
constexpr short MODE_OPERAND_BASE = 1000;  // condition operand 1000 + m: value of mode m

#pragma pack(push, 1)
struct KEYBLOCK_HEADER {
    short sendstring_size;
    short executerexx_size;
    short number_of_key_statements;
    short number_of_conditions;
};

struct MODES_HEADER {
    short mode_names_size;
    short number_of_modes;
};

struct VIRTKEYS_HEADER {
    short virtkey_names_size;
    short number_of_virtkeys;
};

struct KEY_STATEMENT {
    short ascii_code;
    short scan_code;
    FLAGS flags;
    short virtkey;
    short action;
    short first_argument;
    short second_argument;
    short sendstring_offset;
    short executerexx_offset;
};

struct MODE_ENTRY {
    short name_offset;
    short initial_value;
};
#pragma pack(pop)
static_assert(sizeof(KEYBLOCK_HEADER) == 8);
static_assert(sizeof(KEY_STATEMENT) == 18);

struct KEYPROG_HEADER {
    explicit KEYPROG_HEADER(short number_of_keyblocks);

    short number_of_keyblocks;
    float keycomp_version = 0;
    std::unique_ptr<KEYBLOCK_HEADER[]> keyblock_headers;  // null when there are no blocks
    std::unique_ptr<MODES_HEADER> modes_header;
    std::unique_ptr<VIRTKEYS_HEADER> virtkeys_header;
};

struct KEYBLOCK_BIN {
    explicit KEYBLOCK_BIN(KEYBLOCK_HEADER* header);

    // Each array is null when its count or size is 0.
    std::unique_ptr<short[]> left_cond_exp;
    std::unique_ptr<short[]> right_cond_exp;
    std::unique_ptr<char[]> sendstring_data;
    std::unique_ptr<char[]> executerexx_data;
    std::unique_ptr<KEY_STATEMENT[]> key_statements;
    KEYBLOCK_HEADER* keyblock_header;
};

struct MODES_POST_HEADER {
    explicit MODES_POST_HEADER(MODES_HEADER* header);

    std::unique_ptr<char[]> mode_names;  // NUL-terminated names back to back
    std::unique_ptr<MODE_ENTRY[]> mode_entries;
    MODES_HEADER* modes_header;
};

struct VIRTKEYS_POST_HEADER {
    explicit VIRTKEYS_POST_HEADER(VIRTKEYS_HEADER* header);

    std::unique_ptr<char[]> virtkey_names;
    std::unique_ptr<short[]> virtkey_name_offsets;
    VIRTKEYS_HEADER* virtkeys_header;
};

struct KEYPROG_BIN {
    // Allocates every part with the sizes the header gives (negative ones as 0).
    explicit KEYPROG_BIN(KEYPROG_HEADER* header);
    ~KEYPROG_BIN();
    KEYPROG_BIN(const KEYPROG_BIN&) = delete;
    KEYPROG_BIN& operator=(const KEYPROG_BIN&) = delete;

    KEYPROG_HEADER* keyprog_header;
    std::vector<std::unique_ptr<KEYBLOCK_BIN>> keyblocks;
    std::unique_ptr<MODES_POST_HEADER> modes;
    std::unique_ptr<VIRTKEYS_POST_HEADER> virtkeys;
};
