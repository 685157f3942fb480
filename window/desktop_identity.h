// How the desktop knows a program's windows: the suite's icon at 16, 32, 48,
// 64 and 128 pixels and scalable, and on X11 a WM_CLASS of the program's
// own name for both its instance and its class ("pmvtterm", "pmbbsterm",
// "kaltrix"), which the desktop entries name as their StartupWMClass. Qt on
// its own would capitalise the class.
#pragma once

class QApplication;

namespace winlib {

// From now on every top-level window of the application is named so when it
// is first shown; the application's window icon becomes the suite's.
void IdentifyWindowsToDesktop(QApplication& application);

}  // namespace winlib
