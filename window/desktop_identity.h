// How the desktop knows a program's windows: the suite's icon at 16, 32, 48,
// 64 and 128 pixels and scalable, and on X11 a WM_CLASS of the program's
// own name for both its instance and its class ("pmvtterm", "pmbbsterm",
// "kaltrix"), which the desktop entries name as their StartupWMClass. Qt on
// its own would capitalise the class.
//
// Placement: a window first appears centred over the window it belongs to:
// its parent, else the owner window set here (another program's: the
// terminal's window, for the host's status and control windows), which it
// then also stays above (WM_TRANSIENT_FOR), else the screen. Dialog
// templates' positions are left aside: they were made for another desktop.
#pragma once

class QApplication;

namespace winlib {

// From now on every top-level window of the application is named so when it
// is first shown; the application's window icon becomes the suite's.
void IdentifyWindowsToDesktop(QApplication& application);

// Another program's window that this program's windows belong to; 0 for
// none. From any thread.
void SetOwnerWindow(unsigned long nativeWindow);

}  // namespace winlib
