// The terminal window's settings, kept in the profile ("comm.ini") under the
// window's name: the font, the colours the normal text and background show
// in (PC colour numbers), whether Backspace sends DEL, and the selection
// style. Values missing or out of range keep their defaults. A profile given
// by a bare name is read from every settings place, key by key
// (corelib/config_search.h), and saved in the user's file of that name.
#pragma once

#include <string>

struct PMSettings {
    std::string fontFamily = "DejaVu Sans Mono";
    int fontSize = 11;  // points
    unsigned foreground = 7;
    unsigned background = 0;
    bool backspaceDelete = true;
    bool blockSelect = false;  // false: sweep

    // Reads the settings of app from the profile; false when it holds none.
    bool Load(const std::string& profile, const std::string& app);
    // Writes them; false with error set when the profile cannot be written.
    bool Save(const std::string& profile, const std::string& app, std::string& error) const;
    // The file Save writes for that profile.
    static std::string SavedIn(const std::string& profile);
};
