// A line the user types on the bottom line of the screen, over what is
// drawn there (an overlay): a label, the line being edited (LineEditor), and
// above it, when given, a row of information (why the last line was not
// taken). For the screens of their own that a program shows before or
// instead of a session (the settings, the dialing directory).
#pragma once

#include <optional>
#include <string>

#include "vio/vio.h"

// The next key pressed (shift-state reports skipped), waiting for it.
KBDKEYINFO NextKeyPress();

struct BottomLinePrompt {
    std::string label;
    std::string initial;  // UTF-8
    std::string info;     // a row above the line; none when empty
    unsigned layer = 1;   // the overlay's layer
    unsigned char attribute = 0x70, infoAttribute = 0x1F;
};

// The line typed, or nothing when the user backed out with Esc.
std::optional<std::string> AskOnBottomLine(const BottomLinePrompt& prompt);
