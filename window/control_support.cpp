/*
 * Posts a control's notifications to the window above it, and lets the plain default handle
 * window-text messages before passing an accepted text to the widget.
 */
#include "window/control_support.h"

#include "window/messages.h"
#include "window/window_calls.h"

namespace winlib {

void NotifyOwner(HWND control, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(control);
    if (record == nullptr) return;
    HWND target = record->owner != 0 ? record->owner : record->parent;
    // Without an owner or parent, or with the desktop as target, nothing is posted.
    if (target != 0 && target != HWND_DESKTOP) PostMsg(target, msg, mp1, mp2);
}

MRESULT TextDefault(HWND control, unsigned long msg, MPARAM mp1, MPARAM mp2,
                    const std::function<void(const std::string&)>& setText) {
    MRESULT result = PlainDefault(control, msg, mp1, mp2);
    if (msg == WM_SETWINDOWPARAMS && result != 0 && setText) setText(FindWindow(control)->text);
    return result;
}

}  // namespace winlib
