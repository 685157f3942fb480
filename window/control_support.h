// Inside the framework: what the standard controls share: their classes,
// notifying the owner, and answering the window-text messages from a
// widget's own text.
#pragma once

#include "window/window_table.h"

#include <functional>
#include <string>

namespace winlib {

WindowClass ButtonClass();
WindowClass StaticClass();
WindowClass EntryFieldClass();
WindowClass ListBoxClass();
WindowClass SliderClass();
WindowClass ContainerClass();
WindowClass NotebookClass();

// Posts a notification to the control's owner (its parent when it has none).
void NotifyOwner(HWND control, unsigned long msg, MPARAM mp1, MPARAM mp2);

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS through a widget's text; other
// messages get the plain default. `setText` may be empty for controls that
// keep only the window text.
MRESULT TextDefault(HWND control, unsigned long msg, MPARAM mp1, MPARAM mp2,
                    const std::function<void(const std::string&)>& setText);

}  // namespace winlib
