/*
 * Turns a Qt key event into a character, a scan code and flags by trying a fixed series of stages
 * and returning from the first that matches. Keypad characters come first, then the extended keys,
 * F1 to F10, keys with a fixed character, Ctrl combinations and last the text Qt produced. Scan
 * codes come from the tables and constants where a stage has them, and from the native scan code
 * in the last two stages. Nothing is kept between calls, so the order of the stages is what
 * decides an ambiguous key.
 */
#include "tterm/pm/keystroke.h"

#include <QList>

#include "charset/cp437.h"
#include "charset/scan_codes.h"

namespace {

constexpr std::uint32_t kEvdevOffset = 8;  // X keycode = evdev code + 8
// The highest code MainBlockScan passes on: keycode 96 gives 96 - 8 = 0x58 and still counts, 97
// gives 0.
constexpr unsigned char kLastMainBlockScan = 0x58;
constexpr unsigned char kKeypadEnterScan = 0xE0;  // also keypad /

// Extended keys alone and with Shift, Ctrl, Alt.
struct ExtendedKey {
    int key;
    unsigned char plain, shift, ctrl, alt;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {Qt::Key_Up, scan::Up, scan::Up, scan::CtrlUp, scan::AltUp},
    {Qt::Key_Down, scan::Down, scan::Down, scan::CtrlDown, scan::AltDown},
    {Qt::Key_Left, scan::Left, scan::Left, scan::CtrlLeft, scan::AltLeft},
    {Qt::Key_Right, scan::Right, scan::Right, scan::CtrlRight, scan::AltRight},
    {Qt::Key_Home, scan::Home, scan::Home, scan::CtrlHome, scan::AltHome},
    {Qt::Key_End, scan::End, scan::End, scan::CtrlEnd, scan::AltEnd},
    {Qt::Key_PageUp, scan::PgUp, scan::PgUp, scan::CtrlPgUp, scan::AltPgUp},
    {Qt::Key_PageDown, scan::PgDn, scan::PgDn, scan::CtrlPgDn, scan::AltPgDn},
    {Qt::Key_Insert, scan::Insert, scan::Insert, scan::CtrlInsert, scan::AltInsert},
    {Qt::Key_Delete, scan::Delete, scan::Delete, scan::CtrlDelete, scan::AltDelete},
    {Qt::Key_F11, scan::F11, scan::ShiftF11, scan::CtrlF11, scan::AltF11},
    {Qt::Key_F12, scan::F12, scan::ShiftF12, scan::CtrlF12, scan::AltF12},
};

// The keypad with Num Lock on: its characters on the cursor keys' codes.
struct KeypadKey {
    char character;
    unsigned char scan;
};
constexpr KeypadKey kKeypad[] = {
    {'7', 0x47}, {'8', 0x48}, {'9', 0x49}, {'-', 0x4A}, {'4', 0x4B},
    {'5', 0x4C}, {'6', 0x4D}, {'+', 0x4E}, {'1', 0x4F}, {'2', 0x50},
    {'3', 0x51}, {'0', 0x52}, {'.', 0x53}, {'*', 0x37}, {'/', kKeypadEnterScan},
};

// The value-initialised word starts with every other bit clear; Extended and WithCharacter then
// settle AsciiValid and ScanValid.
FLAGS FlagsOf(Qt::KeyboardModifiers modifiers) {
    FLAGS flags{};
    flags.Shift = (modifiers & Qt::ShiftModifier) ? 1 : 0;
    flags.Cntrl = (modifiers & Qt::ControlModifier) ? 1 : 0;
    flags.Alt = (modifiers & Qt::AltModifier) ? 1 : 0;
    return flags;
}

// The flags arrive by value, so marking them here leaves the caller's copy alone. The character
// stays 0 and AsciiValid 0 tells the reader not to use it.
Keystroke Extended(unsigned char code, FLAGS flags) {
    flags.AsciiValid = 0;
    flags.ScanValid = 1;
    return Keystroke{true, 0, code, flags};
}

Keystroke WithCharacter(unsigned char character, unsigned char code, FLAGS flags) {
    flags.AsciiValid = 1;
    // Code 0 stands for an unknown position: the character still goes out, but without a valid
    // scan code.
    flags.ScanValid = code != 0;
    return Keystroke{true, character, code, flags};
}

// Returns 0 for a keycode outside the main block or for none at all. Keycode 38 gives 30 (0x1E).
unsigned char MainBlockScan(std::uint32_t nativeScanCode) {
    if (nativeScanCode <= kEvdevOffset || nativeScanCode - kEvdevOffset > kLastMainBlockScan) return 0;
    return static_cast<unsigned char>(nativeScanCode - kEvdevOffset);
}

// The control code of Ctrl with a key (Ctrl+A = 1 ... Ctrl+_ = 31), or -1.
int ControlCode(int key) {
    // Relies on Qt numbering the letters in sequence: Key_C - Key_A + 1 = 3.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
    switch (key) {
        case Qt::Key_At:
        // Code 0 is a real control character here, which is why a key without one returns -1.
        case Qt::Key_Space:
        case Qt::Key_2:
            return 0;
        case Qt::Key_BracketLeft:
            return 0x1B;
        case Qt::Key_Backslash:
            return 0x1C;
        case Qt::Key_BracketRight:
            return 0x1D;
        case Qt::Key_AsciiCircum:
        case Qt::Key_6:
            return 0x1E;
        case Qt::Key_Underscore:
        case Qt::Key_Minus:
            return 0x1F;
        default:
            return -1;
    }
}

}  // namespace

Keystroke KeystrokeFromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                          std::uint32_t nativeScanCode) {
    const FLAGS flags = FlagsOf(modifiers);
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    const unsigned char position = MainBlockScan(nativeScanCode);

    // Must precede the later stages: keypad / has evdev keycode 106, past the range of
    // MainBlockScan, and would lose its scan code there. Text that is not in the table, such as
    // the carriage return of keypad Enter, falls through to the stages below.
    if (keypad && !text.isEmpty()) {
        for (const KeypadKey& k : kKeypad)
            if (text.front() == QLatin1Char(k.character)) return WithCharacter(k.character, k.scan, flags);
    }
    for (const ExtendedKey& k : kExtendedKeys) {
        if (k.key != key) continue;
        // One variant is chosen, Alt before Ctrl before Shift: Ctrl+Shift+F11 sends the Ctrl code,
        // while the flags still show both modifiers.
        return Extended(flags.Alt ? k.alt : flags.Cntrl ? k.ctrl : flags.Shift ? k.shift : k.plain, flags);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        const int n = key - Qt::Key_F1;
        // Needs the ten codes of each group to be consecutive: Shift+F3 has n = 2 and sends
        // scan::ShiftF1 + 2.
        const unsigned char base = flags.Alt     ? scan::AltF1
                                   : flags.Cntrl ? scan::CtrlF1
                                   : flags.Shift ? scan::ShiftF1
                                                 : scan::F1;
        return Extended(static_cast<unsigned char>(base + n), flags);
    }
    switch (key) {
        case Qt::Key_Return:
            return WithCharacter(flags.Cntrl ? 0x0A : 0x0D, scan::Enter, flags);
        case Qt::Key_Enter:
            return WithCharacter(flags.Cntrl ? 0x0A : 0x0D, kKeypadEnterScan, flags);
        // This switch runs before the Ctrl stage, so Backspace, Tab and Escape keep their
        // character with Ctrl held.
        case Qt::Key_Backspace:
            return WithCharacter(0x08, scan::Backspace, flags);
        case Qt::Key_Tab:
            return WithCharacter(0x09, scan::Tab, flags);
        // Qt reports Shift+Tab as this key of its own. It goes out as Tab's scan code without a
        // character, and the Shift flag comes from the modifiers.
        case Qt::Key_Backtab:
            return Extended(scan::Tab, flags);
        case Qt::Key_Escape:
            return WithCharacter(0x1B, scan::Esc, flags);
        default:
            break;
    }
    // Works from the key rather than the text, so the result does not depend on what text comes
    // with a Ctrl combination. Keys without a control code go on to the text.
    if (flags.Cntrl) {
        const int control = ControlCode(key);
        if (control >= 0) return WithCharacter(static_cast<unsigned char>(control), position, flags);
    }
    if (text.isEmpty()) return {};
    // Conversion to UCS-4 joins a surrogate pair into one character. Only the first character
    // counts, and one that code page 437 lacks yields an invalid keystroke.
    const char32_t u = text.toUcs4().value(0);
    const int character = cp437::FromUnicode(u);
    if (character < 0) return {};
    return WithCharacter(static_cast<unsigned char>(character), position, flags);
}
