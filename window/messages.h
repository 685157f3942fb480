// Message numbers of the window framework and the records some of them carry.
// Application messages start at WM_USER.
#pragma once

#include "window/types.h"

namespace winlib {

enum : unsigned long {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,  // mp1 control data, mp2 CreateStruct*; a non-zero result refuses
    WM_DESTROY = 0x0002,
    WM_ENABLE = 0x0004,
    WM_SHOW = 0x0005,  // mp1 non-zero when shown
    WM_MOVE = 0x0006,
    WM_SIZE = 0x0007,               // mp1 old (cx, cy), mp2 new (cx, cy), as MakeParam halves
    WM_SETWINDOWPARAMS = 0x000A,    // mp1 WindowParams*; returns 1 when taken
    WM_QUERYWINDOWPARAMS = 0x000B,  // mp1 WindowParams*; returns 1 when answered
    WM_ACTIVATE = 0x000D,
    WM_SETFOCUS = 0x000F,  // mp1 the other window, mp2 1 gained, 0 lost
    WM_COMMAND = 0x0020,   // mp1 (command id, 0), mp2 (CMDSRC_*, pointer used)
    WM_HELP = 0x0022,
    WM_PAINT = 0x0023,
    WM_TIMER = 0x0024,  // mp1 timer id
    WM_CLOSE = 0x0029,  // default: post WM_QUIT to the window's queue
    WM_QUIT = 0x002A,
    WM_CONTROL = 0x0030,  // mp1 (control id, notification), mp2 control window
    WM_MENUEND = 0x0035,  // mp1 (menu id, 0), mp2 menu window
    WM_INITDLG = 0x003B,  // mp1 focus window, mp2 creation parameters
    WM_PRESPARAMCHANGED = 0x005E,
    WM_MOUSEMOVE = 0x0070,  // mouse messages: mp1 (x, y) in the window, mp2 (0, KC_* keys)
    WM_BUTTON1DOWN = 0x0071,
    WM_BUTTON1UP = 0x0072,
    WM_BUTTON1DBLCLK = 0x0073,
    WM_BUTTON2DOWN = 0x0074,
    WM_BUTTON2UP = 0x0075,
    WM_BUTTON2DBLCLK = 0x0076,
    WM_BUTTON3DOWN = 0x0077,
    WM_BUTTON3UP = 0x0078,
    WM_BUTTON3DBLCLK = 0x0079,
    WM_CHAR = 0x007A,         // mp1 CharMsg*
    WM_BUTTONWHEEL = 0x007B,  // mp1 (x, y), mp2 (0, wheel steps, positive away from the user)
    WM_CONTEXTMENU = 0x0410,  // mp1 (x, y), mp2 (0, 1 when from the keyboard)
    DM_DRAGOVER = 0x032E,     // mp1 DragInfo*; returns DragAnswer(...)
    DM_DRAGLEAVE = 0x032D,
    DM_DROP = 0x032F,  // mp1 DragInfo*

    BM_CLICK = 0x0120,
    BM_QUERYCHECK = 0x0124,
    BM_SETCHECK = 0x0125,  // mp1 new state; returns the old one

    LM_QUERYITEMCOUNT = 0x0160,
    LM_INSERTITEM = 0x0161,  // mp1 index or LIT_END, mp2 const char*; returns the index
    LM_SETTOPINDEX = 0x0162,
    LM_DELETEITEM = 0x0163,
    LM_SELECTITEM = 0x0164,      // mp1 index, mp2 1 select / 0 deselect
    LM_QUERYSELECTION = 0x0165,  // returns the first selected index or LIT_NONE
    LM_QUERYITEMTEXT = 0x0168,   // mp1 (index, buffer size), mp2 char*; returns the length
    LM_QUERYTOPINDEX = 0x0169,
    LM_DELETEALL = 0x016E,

    MM_SETITEMATTR = 0x0192,    // mp1 (item id, include submenus), mp2 (mask, value)
    MM_QUERYITEMATTR = 0x0193,  // mp1 (item id, include submenus), mp2 mask; returns the bits

    WM_USER = 0x1000,
};

// Where a WM_COMMAND came from.
enum : unsigned short { CMDSRC_PUSHBUTTON = 1, CMDSRC_MENU = 2, CMDSRC_ACCELERATOR = 3, CMDSRC_OTHER = 0 };

// Notifications of WM_CONTROL.
enum : unsigned short { BN_CLICKED = 1, EN_CHANGE = 4, LN_SELECT = 1, LN_ENTER = 5 };

// Menu item attributes.
enum : unsigned short { MIA_CHECKED = 0x2000, MIA_DISABLED = 0x4000 };

// List indexes.
inline constexpr MPARAM LIT_END = -1;
inline constexpr MRESULT LIT_NONE = -1;

// Standard dialog command ids.
enum : unsigned short { DID_OK = 1, DID_CANCEL = 2 };

struct CreateStruct {
    const char* text;
    const char* className;
    unsigned long style;
    long x, y, cx, cy;
    HWND parent, owner;
    unsigned long id;
};

// WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS.
enum : unsigned long { WPM_TEXT = 0x0001, WPM_CCHTEXT = 0x0008 };
struct WindowParams {
    unsigned long status;  // WPM_* of what is set or asked
    unsigned long textLength;
    char* text;  // UTF-8; a query fills at most textLength bytes and a zero
};

// WM_CHAR: one key going down, repeating or up.
enum : unsigned short {
    KC_CHAR = 0x0001,
    KC_VIRTUALKEY = 0x0002,
    KC_SCANCODE = 0x0004,
    KC_SHIFT = 0x0008,
    KC_CTRL = 0x0010,
    KC_ALT = 0x0020,
    KC_KEYUP = 0x0040,
    KC_PREVDOWN = 0x0080,
};
struct CharMsg {
    unsigned short flags;     // KC_*
    unsigned char repeat;     // 1 for a single press
    unsigned char scanCode;   // PC scan code (set 1), 0 when unknown
    char32_t character;       // Unicode of what the key types, 0 for none
    int qtKey;                // Qt::Key of the key
    unsigned long nativeKey;  // the platform's key code
};

}  // namespace winlib
