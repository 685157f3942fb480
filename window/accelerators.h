// Accelerator tables from a module's ACCELTABLE templates: keys that post
// WM_COMMAND (id, CMDSRC_ACCELERATOR) to a window while its top-level
// window is active, before the key reaches the focused window.
//
// Template items: KEY key, command [, flags]. The key is a one-character
// string (with AF_CHAR or no flag: that character; "X" differs from "x" by
// Shift) or a virtual key name (VK_F1 ... VK_F12, VK_ESC, VK_ENTER,
// VK_INSERT, VK_DELETE, VK_HOME, VK_END, VK_PAGEUP, VK_PAGEDOWN, VK_UP,
// VK_DOWN, VK_LEFT, VK_RIGHT, VK_TAB, VK_BACKSPACE, VK_SPACE) with
// AF_VIRTUALKEY; AF_SHIFT, AF_CONTROL and AF_ALT add modifiers.
#pragma once

#include "window/types.h"

namespace winlib {

// 0 when the table is missing, damaged or has no usable key.
HACCEL LoadAccelTable(unsigned long module, unsigned long id);
bool DestroyAccelTable(HACCEL table);
// Replaces the window's table; 0 removes it.
bool SetAccelTable(HWND window, HACCEL table);

}  // namespace winlib
