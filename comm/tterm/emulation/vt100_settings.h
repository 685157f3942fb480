// The plain-text settings files of the emulations ("vt100.ini",
// "ansibbs.ini"): colours, high-byte mapping, bell length and whether the
// VT100 shows ANSI colours ("ANSI COLORS ON" or "OFF"), one setting a line.
// Both emulations read the same format; each applies what it needs.
#pragma once

#include <cstdio>

struct EmulationSettings {
    static constexpr unsigned LineLimit = 80;  // characters of a line that count

    // Each field keeps its value unless the file sets it.
    unsigned normalForeground = 7;
    unsigned normalBackground = 0;
    unsigned underlineColour = 2;
    unsigned scrollBackForeground = 7;
    unsigned scrollBackBackground = 0;
    unsigned bellLength = 250;  // milliseconds
    // "SCROLLBACK LINES": lines the history keeps; 0 = as the front end chose.
    unsigned scrollBackLines = 0;
    // "ANSI COLORS": unset leaves the choice to the kind of line.
    enum class Choice { Unset, On, Off } ansiColours = Choice::Unset;
    // "MAPBYTE" entries, index = character - 128; mapped[i] says whether set.
    unsigned char highByte[128] = {};
    bool mapped[128] = {};

    // Reads the file `name` of the first settings place that holds it
    // (corelib/config_search.h; never the current directory). None changes
    // nothing and says nothing; one refused by the trust rule changes
    // nothing and is named in one line on the note stream; lines that do not
    // parse are skipped, and the first of them is named there in one line.
    void Read(const char* name, std::FILE* note = stderr);
    // One line (without its line end); false when it does not parse.
    bool ApplyLine(const char* line);
};
