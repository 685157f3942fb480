// Style bits of windows, classes and the standard controls, and the flags of
// window positioning, text drawing and message boxes.
#pragma once

namespace winlib {

enum : unsigned long {
    WS_VISIBLE = 0x80000000,
    WS_DISABLED = 0x40000000,
    WS_CLIPCHILDREN = 0x20000000,
    WS_CLIPSIBLINGS = 0x10000000,
    WS_PARENTCLIP = 0x08000000,
    WS_GROUP = 0x00010000,
    WS_TABSTOP = 0x00020000,

    CS_MOVENOTIFY = 0x00000001,
    CS_SIZEREDRAW = 0x00000004,
    CS_CLIPCHILDREN = 0x20000000,
    CS_CLIPSIBLINGS = 0x10000000,
    CS_PARENTCLIP = 0x08000000,
};

// Buttons.
enum : unsigned long {
    BS_PUSHBUTTON = 0,
    BS_CHECKBOX = 1,
    BS_AUTOCHECKBOX = 2,
    BS_RADIOBUTTON = 3,
    BS_AUTORADIOBUTTON = 4,
    BS_PRIMARYSTYLES = 0x000F,
    BS_BITMAP = 0x0040,  // the text "#n" names bitmap n of the program
    BS_DEFAULT = 0x0400,
    BS_NOPOINTERFOCUS = 0x0800,
};

// Static controls.
enum : unsigned long {
    SS_TEXT = 0x0001,
    SS_GROUPBOX = 0x0005,
    SS_PRIMARYSTYLES = 0x001F,
};

// Entry fields.
enum : unsigned long { ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_READONLY = 0x40, ES_UNREADABLE = 0x100 };

// List boxes.
enum : unsigned long {
    LS_MULTIPLESEL = 0x01,
    LS_NOADJUSTPOS = 0x04,
    LS_HORZSCROLL = 0x08,
    LS_EXTENDEDSEL = 0x10
};

// SetWindowPos flags.
enum : unsigned long {
    SWP_SIZE = 0x0001,
    SWP_MOVE = 0x0002,
    SWP_ZORDER = 0x0004,
    SWP_SHOW = 0x0008,
    SWP_HIDE = 0x0010,
    SWP_ACTIVATE = 0x0080,
};

// Text drawing (PresentationSpace::DrawText).
enum : unsigned {
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0100,
    DT_RIGHT = 0x0200,
    DT_TOP = 0x0000,
    DT_VCENTER = 0x0400,
    DT_BOTTOM = 0x0800,
    DT_WORDBREAK = 0x4000,  // static texts: wrap at word boundaries
};

// Frame creation flags.
enum : unsigned long {
    FCF_TITLEBAR = 0x00000001,
    FCF_SYSMENU = 0x00000002,
    FCF_MENU = 0x00000004,
    FCF_SIZEBORDER = 0x00000008,
    FCF_MINBUTTON = 0x00000010,
    FCF_MAXBUTTON = 0x00000020,
    FCF_DLGBORDER = 0x00000200,
    FCF_ICON = 0x00004000,
    FCF_ACCELTABLE = 0x00008000,
    FCF_TASKLIST = 0x00000800,
    FCF_SHELLPOSITION = 0x00000400,
    FCF_HIDEBUTTON = 0x01000000,
    FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                   FCF_ICON | FCF_ACCELTABLE | FCF_TASKLIST | FCF_SHELLPOSITION,
};

// Message boxes: buttons, icon and behaviour, and the answers.
enum : unsigned long {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_RETRYCANCEL = 0x0002,
    MB_ABORTRETRYIGNORE = 0x0003,
    MB_YESNO = 0x0004,
    MB_YESNOCANCEL = 0x0005,
    MB_CANCEL = 0x0006,
    MB_ENTER = 0x0007,
    MB_QUERY = 0x0010,
    MB_WARNING = 0x0020,
    MB_INFORMATION = 0x0030,
    MB_ERROR = 0x0040,
    MB_MOVEABLE = 0x4000,
};
enum : unsigned long {
    MBID_OK = 1,
    MBID_CANCEL = 2,
    MBID_ABORT = 3,
    MBID_RETRY = 4,
    MBID_IGNORE = 5,
    MBID_YES = 6,
    MBID_NO = 7,
    MBID_ENTER = 9,
    MBID_ERROR = 0xFFFF,
};

}  // namespace winlib
