// Frame windows: a top-level window with a title (which is also its entry in
// the desktop's task list), optionally a menu bar and accelerators from the
// module's resources, and one client window of a registered class that fills
// it. The frame passes WM_CLOSE and WM_COMMAND on to its client.
#pragma once

#include "window/styles.h"
#include "window/types.h"

namespace winlib {

// Ids of a frame's parts.
enum : unsigned long { FID_SYSMENU = 0x8002, FID_TITLEBAR = 0x8003, FID_MENU = 0x8005, FID_CLIENT = 0x8008 };

struct FrameSpec {
    HWND parent = HWND_DESKTOP;
    HWND owner = 0;
    unsigned long frameStyle = 0;  // WS_VISIBLE shows it
    unsigned long frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    const char* clientClass = nullptr;  // null: no client
    const char* title = "";
    unsigned long clientStyle = 0;
    unsigned long module = 0;      // where FCF_MENU, FCF_ACCELTABLE and FCF_ICON look
    unsigned long resourceId = 0;  // id of that menu, table and icon
    unsigned long menuId = 0;      // the menu bar's own id, when it is not resourceId
    unsigned long frameId = 0;
    long x = 0, y = 0, cx = 0, cy = 0;  // 0 x 0: a size of the platform's choice
};

// Creates the frame and its client; `client` (may be null) receives the
// client's handle. 0 when the frame or its client cannot be made.
HWND CreateStdWindow(const FrameSpec& params, HWND* client);
// Puts a client of a registered class into a frame made without one (a
// BaseWindow attaches to each: the frame form and the client form); 0 when
// the frame has a client already or the class is unknown.
HWND AddFrameClient(HWND frame, const char* className, unsigned long style);
HWND FrameClient(HWND frame);
// The task-list entry of a frame is its title.
bool SetTaskListTitle(HWND frame, const char* title);
// The frame that holds `window` (itself when it is one), or 0.
HWND FrameOf(HWND window);

void RegisterFrameClass();

}  // namespace winlib
