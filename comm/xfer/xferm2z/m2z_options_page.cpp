/*
 * Shows the m2zmodem settings in a dialog and reads them back. CreateM2zOptionsPage passes the
 * settings to PageProcedure, which sets the buttons once at WM_INITDLG; after that the controls
 * alone hold the user's choices. CloseM2zOptionsPage compares them with the caller's settings,
 * stores the differences and destroys the page.
 */
#include "xfer/xferm2z/m2z_options_page.h"

#include "xfer/external/page_controls.h"

using namespace winlib;
using namespace xfer_external;

namespace {

constexpr unsigned long kOptionsTemplate = 1;
// The check box of each option bit, in bit order.
constexpr unsigned long kFlagBoxes[8] = {102, 103, 104, 105, 106, 107, 108, 114};
// The radio button of each priority.
constexpr unsigned long kPriorityButtons[3] = {109, 110, 111};

MRESULT PageProcedure(HWND page, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        const auto* settings = PointerFromParam<const M2zSettings>(mp2);
        for (int bit = 0; bit < 8; ++bit) Check(page, kFlagBoxes[bit], settings->flags & (1u << bit));
        // The priority is used as an index without a check, so it must be 0, 1 or 2;
        // M2zModuleSettings::Read makes sure of that for stored values.
        Check(page, kPriorityButtons[settings->priority], true);
        return 0;
    }
    // Swallowed here because the usual default handling of these messages dismisses a dialog,
    // while this page has to stay until CloseM2zOptionsPage has read it.
    if (msg == WM_COMMAND || msg == WM_CLOSE) return 0;
    return DefDialogProc(page, msg, mp1, mp2);
}

}  // namespace

unsigned long CreateM2zOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                   const M2zSettings& settings) {
    // A local copy is enough, because the page reads the settings only in WM_INITDLG, which
    // arrives while LoadDialog is still running.
    M2zSettings shown = settings;
    return LoadDialog(parent, owner, PageProcedure, module, kOptionsTemplate, &shown);
}

int CloseM2zOptionsPage(unsigned long page, M2zSettings& settings) {
    int changed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const bool on = Checked(page, kFlagBoxes[bit]);
        if (on == ((settings.flags & (1u << bit)) != 0)) continue;
        // The bit is known to differ at this point, so the exclusive or sets it to the box's
        // state: flags 0x05 with the box of bit 1 newly checked become 0x07, and one change is
        // counted.
        settings.flags = static_cast<uint8_t>(settings.flags ^ (1u << bit));
        ++changed;
    }
    for (int priority = 0; priority < 3; ++priority) {
        if (!Checked(page, kPriorityButtons[priority]) || priority == settings.priority) continue;
        settings.priority = priority;
        ++changed;
    }
    // The controls go with the window, so this has to follow the reads above.
    DestroyWindow(page);
    return changed;
}
