// Menus from a module's MENU templates: popup menus and frame menu bars.
//
// Template: MENUITEM "text", id [, style [, attributes]]; MENUITEM SEPARATOR;
// SUBMENU "text", id [, style [, attributes]] { items }. "~" marks the
// mnemonic, a 0x08 byte or a tab starts the accelerator text; attributes are
// MIA_CHECKED and MIA_DISABLED. Choosing an item posts WM_COMMAND (id,
// CMDSRC_MENU) to the menu's owner; a popup that closes posts WM_MENUEND.
// MM_SETITEMATTR and MM_QUERYITEMATTR change and read items by id, submenus
// included.
#pragma once

#include "window/types.h"

namespace winlib {

// A popup menu window owned by `owner`, destroyed with it. 0 when the
// template is missing or damaged.
HWND LoadMenu(HWND owner, unsigned long module, unsigned long id);

// Popup flags.
enum : unsigned long {
    PU_POSITIONONITEM = 0x0001,
    PU_HCONSTRAIN = 0x0002,
    PU_VCONSTRAIN = 0x0004,
    PU_NONE = 0x0000,
    PU_SELECTITEM = 0x0010,
    PU_MOUSEBUTTON1 = 0x0040,
    PU_MOUSEBUTTON2 = 0x0080,
    PU_KEYBOARD = 0x0200,
};

// Opens `menu` at (x, y) of `parent` (HWND_DESKTOP: the screen) and returns
// at once; the choice arrives as WM_COMMAND. The menu always stays on the
// screen. PU_SELECTITEM with `itemId` preselects that item.
bool PopupMenu(HWND parent, HWND owner, HWND menu, long x, long y, unsigned long itemId, unsigned long flags);

// Makes submenu `submenuId` of `menu` a conditional cascade: a click on
// its own entry chooses item `defaultId` of it (shown as the default) and
// closes the menu; resting on the entry still opens the submenu. False when
// either item is missing.
bool SetConditionalCascade(HWND menu, unsigned short submenuId, unsigned short defaultId);

// Shorthands for MM_SETITEMATTR / MM_QUERYITEMATTR.
bool SetMenuItemChecked(HWND menu, unsigned short id, bool checked);
bool IsMenuItemChecked(HWND menu, unsigned short id);
bool EnableMenuItem(HWND menu, unsigned short id, bool enabled);

}  // namespace winlib
