// Where a sequence ends, on a blank 5 x 10 screen: on any final byte
// 0x40-0x7E, letter or not, and with its intermediates, so the text after it
// shows. Shared by the tests of both emulations, which also cut the streams
// at every position.
#pragma once

#include <vector>

#include "tterm/emulation/tests/screen_fixture.h"

inline std::vector<screen_fixture::ScreenCase> SequenceEndCases() {
    return {
        {"final bytes other than letters leave the text after them",
         "AB\x1b[1@CDEF\r\n12\x1b[2~345\r\nend\r\n",
         {"ABCDEF", "12345", "end", "", ""},
         {4, 1}},
        {"intermediates make other sequences", "a\x1b[2 qb\x1b[1 Ac\x1b(%Bd", {"abcd", "", "", "", ""}, {1, 5}},
    };
}
