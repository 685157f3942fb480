// Reading and setting the check boxes and decimal fields of a settings page.
#pragma once

#include "window/window.h"

#include <string>

namespace xfer_external {

inline bool Checked(winlib::HWND page, unsigned long id) {
    return winlib::SendMsg(winlib::WindowFromId(page, id), winlib::BM_QUERYCHECK) != 0;
}
inline void Check(winlib::HWND page, unsigned long id, bool on) {
    winlib::SendMsg(winlib::WindowFromId(page, id), winlib::BM_SETCHECK, on ? 1 : 0);
}
inline void ShowNumber(winlib::HWND page, unsigned long id, long value) {
    winlib::SetWindowText(winlib::WindowFromId(page, id), std::to_string(value).c_str());
}
// The field's decimal value, or `fallback` when it holds no number in
// [minimum, maximum].
long ReadNumber(winlib::HWND page, unsigned long id, long minimum, long maximum, long fallback);

}  // namespace xfer_external
