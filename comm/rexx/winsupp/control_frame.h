// What ContWin and ListWin share: their frame, and the one control that
// fills the client.
#pragma once

#include "window/window.h"

namespace winsupp {

struct ControlFrame {
    unsigned long frameId;
    winlib::HWND owner;
    const char* title;
    long x, y, cx, cy;
    long iconId;
    long extraFrameFlags;
    unsigned long resourceModule;
};

// A hidden frame without a client: title bar, system menu, sizing border
// and icon, plus the extra flags. 0 when it cannot be made.
winlib::HWND CreateControlFrame(const ControlFrame& frame);

// The client window of a winsupp class in `frame`, registered by `client`.
winlib::HWND AddClient(winlib::HWND frame, const char* className);

// Creates the control of a client: shown, sized to the client, in "8.Helv".
winlib::HWND CreateFillingControl(winlib::HWND client, const char* className, unsigned long style,
                                  unsigned long id);

// Shows `control` at the client's origin, as large as the client.
void FitToClient(winlib::HWND control, winlib::HWND client);

}  // namespace winsupp
