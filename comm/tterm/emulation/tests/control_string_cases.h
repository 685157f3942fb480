// Control strings on a blank 5 x 10 screen: whatever their kind, length,
// end or the controls inside, none of their bytes reaches the screen. Shared
// by the tests of every engine, each of which also cuts the streams at every
// position.
#pragma once

#include <string>
#include <vector>

#include "tterm/emulation/tests/screen_fixture.h"

inline std::vector<screen_fixture::ScreenCase> ControlStringCases() {
    const std::vector<std::string> ab = {"AB", "", "", "", ""};
    return {
        {"window title ended by BEL", "A\x1b]0;my title\aB", ab, {1, 3}},
        {"OSC ended by ST", "A\x1b]2;title\x1b\\B", ab, {1, 3}},
        {"DCS request", "A\x1bP$q\"p\x1b\\B", ab, {1, 3}},
        {"APC PM and SOS", "A\x1b_app\x1b\\\x1b^privacy\a\x1bXstart of string\x1b\\B", ab, {1, 3}},
        {"controls inside belong to the string", "A\x1b]0;a\r\nb\tc\x0e\aB", ab, {1, 3}},
        {"high bytes inside, 0x9C included", "A\x1b]0;\xc4\x9c\xe2\x82\xac\aB", ab, {1, 3}},
        {"an overlong string is consumed whole", "A\x1b]0;" + std::string(600, 'x') + "\aB", ab, {1, 3}},
        {"ESC inside ends it and starts a sequence", "A\x1b]0;t\x1b[2CB", {"A  B", "", "", "", ""}, {1, 5}},
        {"CAN cancels it",
         "A\x1b]0;t\x18"
         "B",
         ab,
         {1, 3}},
    };
}
