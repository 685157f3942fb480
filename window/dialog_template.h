// Inside the framework: building a dialog window from its template, with a
// step between the controls and WM_INITDLG (the dialog form of BaseWindow
// attaches itself there).
#pragma once

#include "window/types.h"

#include <functional>

namespace winlib {

HWND BuildDialog(HWND parent, HWND owner, WindowProc procedure, unsigned long module, unsigned long id,
                 void* createParams, const std::function<void(HWND)>& beforeInit);

}  // namespace winlib
