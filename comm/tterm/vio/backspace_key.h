// The text-mode terminal's Backspace setting, KALTRIX_BACKSPACE: "DEL" or
// "BS" (kaltrix sets it by the line; unset leaves both keys to the key map).
// With DEL, Backspace sends 0x7F, the erase character of a Unix tty, and
// Delete sends ESC [ 3 ~ so that the two keys stay apart; with BS, Backspace
// sends 0x08 and Delete is the key map's. Ctrl+Backspace is always the map's.
#pragma once

#include <string>

#include "keys/flags.h"

class BackspaceKey {
public:
    explicit BackspaceKey(const char* setting);
    static BackspaceKey FromEnvironment();

    // What the key sends instead of the key map's statement, or "" when the
    // map decides.
    std::string Override(unsigned char scanCode, const FLAGS& flags) const;
    // "DEL", "BS", or "" (the key map's).
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};
