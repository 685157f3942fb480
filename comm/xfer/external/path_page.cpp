#include "xfer/external/path_page.h"

#include "window/window.h"

using namespace winlib;

namespace xfer_external {

namespace {

constexpr unsigned long kPathField = 104;

MRESULT PageProcedure(HWND page, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        SetWindowText(WindowFromId(page, kPathField), PointerFromParam<const std::string>(mp2)->c_str());
        return 0;
    }
    // A page of a notebook is never dismissed by its buttons or keys.
    if (msg == WM_COMMAND || msg == WM_CLOSE) return 0;
    return DefDialogProc(page, msg, mp1, mp2);
}

}  // namespace

unsigned long CreatePathPage(unsigned long module, unsigned long parent, unsigned long owner,
                             const std::string& path) {
    std::string shown = path;
    return LoadDialog(parent, owner, PageProcedure, module, kPathPageTemplate, &shown);
}

bool ClosePathPage(unsigned long page, std::string& path) {
    const std::string text = QueryWindowText(WindowFromId(page, kPathField)).substr(0, kPathLimit);
    DestroyWindow(page);
    if (text == path) return false;
    path = text;
    return true;
}

}  // namespace xfer_external
