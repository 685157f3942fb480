// Style bits of windows, classes and the standard controls, and the flags of
// window positioning, text drawing and message boxes.
#pragma once

namespace winlib {

// The window styles in this group use bits 16 and up, while the button, static, entry field and
// list box styles below stay in the low 16 bits. One style word can therefore carry both:
// WS_VISIBLE | WS_TABSTOP | ES_READONLY is 0x80020040. A new style has to keep to its half.
inline constexpr unsigned long WS_VISIBLE = 0x80000000;
inline constexpr unsigned long WS_DISABLED = 0x40000000;
inline constexpr unsigned long WS_CLIPCHILDREN = 0x20000000;
inline constexpr unsigned long WS_CLIPSIBLINGS = 0x10000000;
inline constexpr unsigned long WS_PARENTCLIP = 0x08000000;
inline constexpr unsigned long WS_GROUP = 0x00010000;
inline constexpr unsigned long WS_TABSTOP = 0x00020000;

inline constexpr unsigned long CS_MOVENOTIFY = 0x00000001;
inline constexpr unsigned long CS_SIZEREDRAW = 0x00000004;
// This bit and the two after it have the same values as the WS_ styles of the same names, so a
// class style and a window style agree on them. Change them in pairs.
inline constexpr unsigned long CS_CLIPCHILDREN = 0x20000000;
inline constexpr unsigned long CS_CLIPSIBLINGS = 0x10000000;
inline constexpr unsigned long CS_PARENTCLIP = 0x08000000;

// Buttons.
inline constexpr unsigned long BS_PUSHBUTTON = 0;
// The button kinds are consecutive numbers, not bits: BS_RADIOBUTTON (3) equals BS_CHECKBOX |
// BS_AUTOCHECKBOX. Compare the masked value instead of testing a bit.
inline constexpr unsigned long BS_CHECKBOX = 1;
inline constexpr unsigned long BS_AUTOCHECKBOX = 2;
inline constexpr unsigned long BS_RADIOBUTTON = 3;
inline constexpr unsigned long BS_AUTORADIOBUTTON = 4;
// Mask that isolates the kind: BS_AUTOCHECKBOX | BS_DEFAULT is 0x0402, and 0x0402 & 0x000F gives 2
// again. The flags below lie outside it and combine with any kind.
inline constexpr unsigned long BS_PRIMARYSTYLES = 0x000F;
// The text "#n" names bitmap n of the program.
inline constexpr unsigned long BS_BITMAP = 0x0040;
inline constexpr unsigned long BS_DEFAULT = 0x0400;
inline constexpr unsigned long BS_NOPOINTERFOCUS = 0x0800;

// Static controls.
inline constexpr unsigned long SS_TEXT = 0x0001;
// Contains the bit of SS_TEXT (5 & 1 is 1), so the kind has to be compared after masking with
// SS_PRIMARYSTYLES.
inline constexpr unsigned long SS_GROUPBOX = 0x0005;
// Covers the low five bits. The DT_ alignment flags start at 0x0100, so SS_TEXT | DT_CENTER,
// 0x0101, still masks to SS_TEXT.
inline constexpr unsigned long SS_PRIMARYSTYLES = 0x001F;

// Entry fields.
inline constexpr unsigned long ES_LEFT = 0;
// Alignment takes the low two bits. ES_LEFT is 0, so it can't be tested with &; it is the absence
// of the other two.
inline constexpr unsigned long ES_CENTER = 1;
inline constexpr unsigned long ES_RIGHT = 2;
inline constexpr unsigned long ES_READONLY = 0x40;
inline constexpr unsigned long ES_UNREADABLE = 0x100;

// List boxes.
inline constexpr unsigned long LS_MULTIPLESEL = 0x01;
inline constexpr unsigned long LS_NOADJUSTPOS = 0x04;
inline constexpr unsigned long LS_HORZSCROLL = 0x08;
inline constexpr unsigned long LS_EXTENDEDSEL = 0x10;

// SetWindowPos flags.
inline constexpr unsigned long SWP_SIZE = 0x0001;
inline constexpr unsigned long SWP_MOVE = 0x0002;
inline constexpr unsigned long SWP_ZORDER = 0x0004;
inline constexpr unsigned long SWP_SHOW = 0x0008;
inline constexpr unsigned long SWP_HIDE = 0x0010;
inline constexpr unsigned long SWP_ACTIVATE = 0x0080;

// Text drawing (PresentationSpace::DrawText).
inline constexpr unsigned long DT_LEFT = 0x0000;
// DT_LEFT and DT_TOP are both 0 and mean that no other bit of their direction is set. Horizontal
// and vertical choices combine: DT_CENTER | DT_VCENTER is 0x0500.
inline constexpr unsigned long DT_CENTER = 0x0100;
inline constexpr unsigned long DT_RIGHT = 0x0200;
inline constexpr unsigned long DT_TOP = 0x0000;
inline constexpr unsigned long DT_VCENTER = 0x0400;
inline constexpr unsigned long DT_BOTTOM = 0x0800;
// Static texts: wrap at word boundaries.
inline constexpr unsigned long DT_WORDBREAK = 0x4000;

// Frame creation flags.
inline constexpr unsigned long FCF_TITLEBAR = 0x00000001;
inline constexpr unsigned long FCF_SYSMENU = 0x00000002;
inline constexpr unsigned long FCF_MENU = 0x00000004;
inline constexpr unsigned long FCF_SIZEBORDER = 0x00000008;
inline constexpr unsigned long FCF_MINBUTTON = 0x00000010;
inline constexpr unsigned long FCF_MAXBUTTON = 0x00000020;
inline constexpr unsigned long FCF_DLGBORDER = 0x00000200;
inline constexpr unsigned long FCF_ICON = 0x00004000;
inline constexpr unsigned long FCF_ACCELTABLE = 0x00008000;
inline constexpr unsigned long FCF_TASKLIST = 0x00000800;
inline constexpr unsigned long FCF_SHELLPOSITION = 0x00000400;
inline constexpr unsigned long FCF_HIDEBUTTON = 0x01000000;
// Adds up to 0xCC3F. FCF_DLGBORDER and FCF_HIDEBUTTON are left out and must be requested
// separately.
inline constexpr unsigned long FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                              FCF_MINBUTTON | FCF_MAXBUTTON | FCF_ICON | FCF_ACCELTABLE |
                                              FCF_TASKLIST | FCF_SHELLPOSITION;

// Message boxes: buttons, icon and behaviour, and the answers.
inline constexpr unsigned long MB_OK = 0x0000;
// The button sets are numbers in the lowest hex digit, so a style takes exactly one of them.
inline constexpr unsigned long MB_OKCANCEL = 0x0001;
inline constexpr unsigned long MB_RETRYCANCEL = 0x0002;
inline constexpr unsigned long MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr unsigned long MB_YESNO = 0x0004;
inline constexpr unsigned long MB_YESNOCANCEL = 0x0005;
inline constexpr unsigned long MB_CANCEL = 0x0006;
inline constexpr unsigned long MB_ENTER = 0x0007;
// The icons are numbers in the second hex digit: MB_QUERY | MB_WARNING would read as
// MB_INFORMATION. One button set and one icon combine, as in MB_YESNO | MB_QUERY, 0x0014.
inline constexpr unsigned long MB_QUERY = 0x0010;
inline constexpr unsigned long MB_WARNING = 0x0020;
inline constexpr unsigned long MB_INFORMATION = 0x0030;
inline constexpr unsigned long MB_ERROR = 0x0040;
inline constexpr unsigned long MB_MOVEABLE = 0x4000;
// The answers are plain values to compare with ==, not bits; MBID_ABORT (3) is not MBID_OK |
// MBID_CANCEL.
inline constexpr unsigned long MBID_OK = 1;
inline constexpr unsigned long MBID_CANCEL = 2;
inline constexpr unsigned long MBID_ABORT = 3;
inline constexpr unsigned long MBID_RETRY = 4;
inline constexpr unsigned long MBID_IGNORE = 5;
inline constexpr unsigned long MBID_YES = 6;
inline constexpr unsigned long MBID_NO = 7;
inline constexpr unsigned long MBID_ENTER = 9;
inline constexpr unsigned long MBID_ERROR = 0xFFFF;

}  // namespace winlib
