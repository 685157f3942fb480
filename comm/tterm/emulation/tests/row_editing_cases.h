// Editing in the cursor's row and deleting lines (ICH, DCH, ECH, DL) on a
// 5 x 10 screen: the cells move within the row, the cursor stays, counts
// stop at the row's end, and a pending wrap keeps the row as it is. Shared
// by the tests of both emulations, which also cut the streams at every
// position.
#pragma once

#include <vector>

#include "tterm/emulation/tests/screen_fixture.h"

inline std::vector<screen_fixture::ScreenCase> RowEditingCases() {
    return {
        {"ICH inserts blanks at the cursor, what passes the edge is lost",
         "0123456789\x1b[1;4H\x1b[2@|",
         {"012| 34567", "", "", "", ""},
         {1, 5}},
        {"ICH past the row's end blanks to the end", "0123456789\x1b[1;4H\x1b[999999@", {"012", "", "", "", ""}, {1, 4}},
        {"DCH moves the rest left, blanks at the end", "0123456789\x1b[1;3H\x1b[2P", {"01456789", "", "", "", ""}, {1, 3}},
        {"DCH of 0 deletes one, one past the end all", "0123456789\x1b[1;3H\x1b[0P\r\nabcdef\x1b[2;2H\x1b[99P",
         {"013456789", "a", "", "", ""},
         {2, 2}},
        {"ECH blanks in place within the row", "0123456789\x1b[1;3H\x1b[3X\r\nabcdef\x1b[2;5H\x1b[99X",
         {"01   56789", "abcd", "", "", ""},
         {2, 5}},
        {"at a pending wrap the row stays and so does the wrap", "0123456789\x1b[@\x1b[P\x1b[XA",
         {"0123456789", "A", "", "", ""},
         {2, 2}},
        {"a private marker makes another function", "0123456789\x1b[1;3H\x1b[?2P\x1b[?@\x1b[>X",
         {"0123456789", "", "", "", ""},
         {1, 3}},
        {"DL pulls the lines below up and the column stays", "a\r\nb\r\nc\r\nd\x1b[2;2H\x1b[MX",
         {"a", "cX", "d", "", ""},
         {2, 3}},
        {"DL's count stops at the bottom", "a\r\nb\r\nc\r\nd\r\ne\x1b[3;1H\x1b[999999M", {"a", "b", "", "", ""}, {3, 1}},
    };
}
