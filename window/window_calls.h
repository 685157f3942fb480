// The framework's window calls: classes, windows, messages, text, position,
// visibility, focus, window data, timers and presentation parameters.
//
// Threads: every call may be made from any thread. PostMsg and PostQuit are
// queued; every other call is carried out on the GUI thread, directly when
// made there and otherwise with the caller waiting for it (so a thread that
// the GUI thread is waiting for must not make them).
#pragma once

#include "window/messages.h"
#include "window/styles.h"
#include "window/types.h"

#include <string>

class QFont;
class QWidget;

namespace winlib {

// Registers a window class by name for windows whose messages go to
// `procedure`; `dataSize` bytes of window data, zeroed, come with each
// window. Registering a name again replaces nothing and succeeds when the
// procedure is the same. False on an empty name or a null procedure.
bool RegisterClass(HAB anchor, const char* name, WindowProc procedure, unsigned long classStyle,
                   unsigned long dataSize);

// What a new window is (designated initialisers read well here).
struct WindowSpec {
    HWND parent = HWND_DESKTOP;
    const char* className = nullptr;
    const char* text = "";
    unsigned long style = 0;
    long x = 0, y = 0, cx = 0, cy = 0;
    HWND owner = 0;
    HWND insertBehind = HWND_TOP;
    unsigned long id = 0;
    void* controlData = nullptr;
};

// Creates a window of a registered or a standard class ("#3" buttons,
// "#5" statics, "#6" entry fields, "#7" list boxes; see controls.h), sends it
// WM_CREATE and, when it has a size, WM_SIZE. 0 when the class is unknown or
// WM_CREATE refused.
HWND CreateWindow(const WindowSpec& params);
// Sends WM_DESTROY to the window and then to its descendants, and removes
// them. False for a handle that is no window.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);

// Sent messages are calls of the window's procedure; 0 for a handle that is
// no window.
MRESULT SendMsg(HWND window, unsigned long msg, MPARAM mp1 = 0, MPARAM mp2 = 0);
// Posted messages are queued for the window and delivered in the order
// posted; false when the application does not exist yet. A message whose
// window is gone by then is dropped. WM_QUIT goes to the window's queue.
bool PostMsg(HWND window, unsigned long msg, MPARAM mp1 = 0, MPARAM mp2 = 0);
// Posts WM_QUIT to the calling thread's queue.
void PostQuit(int code = 0);
// Default processing of a message.
MRESULT DefWindowProc(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2);

// Window text, UTF-8 (through WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS).
bool SetWindowText(HWND window, const char* text);
std::string QueryWindowText(HWND window);

// Position and size in the parent's coordinates (see types.h).
bool SetWindowPos(HWND window, HWND insertBehind, long x, long y, long cx, long cy, unsigned long flags);
bool QueryWindowPos(HWND window, SWP* position);
// The window's own rectangle: (0, 0) to (cx, cy).
Rect QueryWindowRect(HWND window);
Point QueryPointerPos();  // on the screen
Rect QueryScreenRect();
// Maps points from one window's coordinates to another's (HWND_DESKTOP: the screen).
bool MapWindowPoints(HWND from, HWND to, Point* points, int count);

bool ShowWindow(HWND window, bool show);
bool IsWindowVisible(HWND window);
bool EnableWindow(HWND window, bool enable);
bool SetFocus(HWND window);
HWND QueryFocus();
// Brings a top-level window (or the one that holds `window`) to the front.
bool ActivateWindow(HWND window);
// Schedules a WM_PAINT; `area` null for the whole window.
bool InvalidateRect(HWND window, const Rect* area = nullptr);
// Paints now whatever is invalid.
bool UpdateWindow(HWND window);

HWND ParentOf(HWND window);
HWND OwnerOf(HWND window);
unsigned long WindowId(HWND window);
// The child of `parent` with the id, or 0.
HWND WindowFromId(HWND parent, unsigned long id);
unsigned long WindowStyle(HWND window);

// Window data: `dataSize` bytes of the class. Out-of-range reads give 0 and
// writes fail.
unsigned short QueryWindowUShort(HWND window, unsigned long offset);
bool SetWindowUShort(HWND window, unsigned long offset, unsigned short value);
void* QueryWindowPtr(HWND window, unsigned long offset);
bool SetWindowPtr(HWND window, unsigned long offset, void* value);

// WM_TIMER(id) every `milliseconds` until stopped; starting an id again
// changes its interval.
bool StartTimer(HWND window, unsigned long id, unsigned long milliseconds);
bool StopTimer(HWND window, unsigned long id);

// The font presentation parameter, as "points.face" ("8.Helv"); children
// inherit it. Sends WM_PRESPARAMCHANGED.
bool SetPresParamFont(HWND window, const char* pointsDotFace);
QFont WindowFont(HWND window);

// The widget behind a window, for code that draws or lays out with Qt
// itself (the terminal window); null for a handle that is no window. GUI
// thread only.
QWidget* WindowWidget(HWND window);
HWND WindowFromWidget(const QWidget* widget);

void Beep(unsigned long frequency, unsigned long milliseconds);

}  // namespace winlib
