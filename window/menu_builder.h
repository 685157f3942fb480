// Inside the framework: menu windows (popups and menu bars) built from a
// MENU template, and the class that answers their messages.
#pragma once

#include "window/types.h"

class QWidget;

namespace winlib {

// A menu bar for a frame, from the template; 0 when it is missing or damaged.
HWND LoadMenuBar(HWND frame, unsigned long module, unsigned long id);
void RegisterMenuClass();

}  // namespace winlib
