// PC keyboard scan codes as the text-mode keyboard reports them in a
// KBDKEYINFO record (scan code set 1 as the PC BIOS extends it), and the
// status and shift-state bits of that record. The key decoder produces these
// and the default key maps are written against them.
#pragma once

namespace scan {

// Keys that carry a character: their key-position codes.
inline constexpr unsigned char Esc = 0x01;
inline constexpr unsigned char Digit1 = 0x02;  // 1 2 3 ... 9 0 - = run 0x02-0x0D
inline constexpr unsigned char Backspace = 0x0E;
inline constexpr unsigned char Tab = 0x0F;  // also Shift+Tab (no character)
inline constexpr unsigned char Q = 0x10;    // q w e r t y u i o p [ ] run 0x10-0x1B
inline constexpr unsigned char Enter = 0x1C;
inline constexpr unsigned char A = 0x1E;  // a s d f g h j k l ; ' ` run 0x1E-0x29
inline constexpr unsigned char Backslash = 0x2B;
inline constexpr unsigned char Z = 0x2C;  // z x c v b n m , . / run 0x2C-0x35
inline constexpr unsigned char Space = 0x39;
inline constexpr unsigned char ScrollLock = 0x46;  // only in the shift report of the stand-in key

// Extended keys (no character, status bit StatusExtended).
inline constexpr unsigned char F1 = 0x3B;  // F1-F10: 0x3B-0x44
inline constexpr unsigned char F10 = 0x44;
inline constexpr unsigned char Home = 0x47;
inline constexpr unsigned char Up = 0x48;
inline constexpr unsigned char PgUp = 0x49;
inline constexpr unsigned char Left = 0x4B;
inline constexpr unsigned char Right = 0x4D;
inline constexpr unsigned char End = 0x4F;
inline constexpr unsigned char Down = 0x50;
inline constexpr unsigned char PgDn = 0x51;
inline constexpr unsigned char Insert = 0x52;
inline constexpr unsigned char Delete = 0x53;
inline constexpr unsigned char ShiftF1 = 0x54;  // Shift+F1-F10: 0x54-0x5D
inline constexpr unsigned char CtrlF1 = 0x5E;   // Ctrl+F1-F10: 0x5E-0x67
inline constexpr unsigned char AltF1 = 0x68;    // Alt+F1-F10: 0x68-0x71
inline constexpr unsigned char CtrlLeft = 0x73;
inline constexpr unsigned char CtrlRight = 0x74;
inline constexpr unsigned char CtrlEnd = 0x75;
inline constexpr unsigned char CtrlPgDn = 0x76;
inline constexpr unsigned char CtrlHome = 0x77;
inline constexpr unsigned char AltDigit1 = 0x78;  // Alt+1 ... Alt+= run 0x78-0x83
inline constexpr unsigned char CtrlPgUp = 0x84;
inline constexpr unsigned char F11 = 0x85;
inline constexpr unsigned char F12 = 0x86;
inline constexpr unsigned char ShiftF11 = 0x87;
inline constexpr unsigned char ShiftF12 = 0x88;
inline constexpr unsigned char CtrlF11 = 0x89;
inline constexpr unsigned char CtrlF12 = 0x8A;
inline constexpr unsigned char AltF11 = 0x8B;
inline constexpr unsigned char AltF12 = 0x8C;
inline constexpr unsigned char CtrlUp = 0x8D;
inline constexpr unsigned char CtrlDown = 0x91;
inline constexpr unsigned char CtrlInsert = 0x92;
inline constexpr unsigned char CtrlDelete = 0x93;
inline constexpr unsigned char AltHome = 0x97;
inline constexpr unsigned char AltUp = 0x98;
inline constexpr unsigned char AltPgUp = 0x99;
inline constexpr unsigned char AltLeft = 0x9B;
inline constexpr unsigned char AltRight = 0x9D;
inline constexpr unsigned char AltEnd = 0x9F;
inline constexpr unsigned char AltDown = 0xA0;
inline constexpr unsigned char AltPgDn = 0xA1;
inline constexpr unsigned char AltInsert = 0xA2;
inline constexpr unsigned char AltDelete = 0xA3;

}  // namespace scan

// KBDKEYINFO status byte.
inline constexpr unsigned char KBD_STATUS_SHIFT_REPORT = 0x01;  // a shift-state change, no key
inline constexpr unsigned char KBD_STATUS_EXTENDED = 0x02;      // extended key without a character
inline constexpr unsigned char KBD_STATUS_PASTED = 0x04;        // a character of pasted text, no keystroke
inline constexpr unsigned char KBD_STATUS_COMMAND = 0x10;       // a command key: the prefix, then chChar
inline constexpr unsigned char KBD_STATUS_FINAL_CHAR = 0x40;    // a complete keystroke (0 = no key)

// KBDKEYINFO shift-state word. A terminal cannot tell the two Shift keys
// apart: Shift is always reported as the left one.
inline constexpr unsigned short KBD_SHIFT_RIGHT = 0x01;
inline constexpr unsigned short KBD_SHIFT_LEFT = 0x02;
inline constexpr unsigned short KBD_CTRL = 0x04;
inline constexpr unsigned short KBD_ALT = 0x08;
inline constexpr unsigned short KBD_SCROLL_LOCK = 0x10;
