// ELEMENT_FUNCTIONS: the twelve producers a build walk calls, one per element
// of a key program, in walk order. The compiler fills one table, the linker
// the other; an empty entry leaves its element zero.
#pragma once

#include <functional>

struct KEYPROG_HEADER;
struct KEYPROG_BIN;

struct ELEMENT_FUNCTIONS {
    std::function<void(float*)> keycomp_version;
    std::function<void(short*)> number_of_keyblocks;
    std::function<void(KEYPROG_HEADER*)> modes_header;
    std::function<void(KEYPROG_HEADER*)> virtkeys_header;
    std::function<void(KEYPROG_HEADER*, short block)> keyblock_header;
    std::function<void(KEYPROG_BIN*, short block)> sendstring_data;
    std::function<void(KEYPROG_BIN*, short block)> executerexx_data;
    std::function<void(KEYPROG_BIN*, short block, short condition)> left_cond_exp;
    std::function<void(KEYPROG_BIN*, short block, short condition)> right_cond_exp;
    std::function<void(KEYPROG_BIN*, short block, short statement)> key_statement;
    std::function<void(KEYPROG_BIN*)> modes_post_header;
    std::function<void(KEYPROG_BIN*)> virtkeys_post_header;
};
