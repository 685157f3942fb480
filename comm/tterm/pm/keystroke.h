// A key the window received, as the key program reads keystrokes: the code
// page 437 character, the PC scan code and the FLAGS word, as the text-mode
// keyboard reports the same key. Keys that carry no character (cursor and
// editing keys, F1-F12) have AsciiValid 0 and the scan codes of the PC's
// extended keys, with their Shift, Ctrl and Alt variants; the keypad gives its
// character on the scan code of the cursor key it shares.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>

#include "keys/flags.h"

struct Keystroke {
    bool valid = false;  // false for a modifier alone or a key without meaning here
    unsigned char character = 0;
    unsigned char scan = 0;
    FLAGS flags{};
};

// key and modifiers as Qt reports them, text the character it produced, and
// nativeScanCode the X keycode (evdev: the PC scan code + 8). Where the
// platform gives none, a character key goes out with ScanValid 0.
Keystroke KeystrokeFromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                          std::uint32_t nativeScanCode);
