/*
 * Shows the Kermit options on a dialog page and reads them back when it closes. PageProcedure
 * fills the controls from the settings once, at WM_INITDLG, and the edits stay in the controls
 * until CloseKermitOptionsPage. That function changes the caller's settings in place, returns how
 * many values differ and destroys the page.
 */
#include "xfer/xferkermit/kermit_options_page.h"

#include "xfer/external/page_controls.h"

using namespace winlib;
using namespace xfer_external;

namespace {

constexpr unsigned long kOptionsTemplate = 1;
// The position in the array is the bit number in flags: box 102 stands for bit 0, box 105 for bit
// 3.
constexpr unsigned long kFlagBoxes[4] = {102, 103, 104, 105};
constexpr unsigned long kReceivePacketField = 106;
constexpr unsigned long kWindowSizeField = 109;
// What C-Kermit takes: packets of 10 to 9024 bytes, windows of 1 to 32.
constexpr long kPacketMin = 10, kPacketMax = 9024, kWindowMin = 1, kWindowMax = 32;

MRESULT PageProcedure(HWND page, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        const auto* settings = PointerFromParam<const KermitSettings>(mp2);
        for (int bit = 0; bit < 4; ++bit) Check(page, kFlagBoxes[bit], settings->flags & (1u << bit));
        ShowNumber(page, kReceivePacketField, settings->receive_packet);
        ShowNumber(page, kWindowSizeField, settings->window_size);
        return 0;
    }
    // Swallowed so that the default procedure does not dismiss the page on a button, Enter or Esc.
    if (msg == WM_COMMAND || msg == WM_CLOSE) return 0;
    return DefDialogProc(page, msg, mp1, mp2);
}

// Returns 1 for a change and 0 otherwise, so that calls can be summed. Both upper limits, 9024 and
// 32, fit the 16-bit field.
int Update(uint16_t& value, long read) {
    if (read == value) return 0;
    value = static_cast<uint16_t>(read);
    return 1;
}

}  // namespace

unsigned long CreateKermitOptionsPage(unsigned long module, unsigned long parent, unsigned long owner,
                                      const KermitSettings& settings) {
    KermitSettings shown = settings;
    return LoadDialog(parent, owner, PageProcedure, module, kOptionsTemplate, &shown);
}

int CloseKermitOptionsPage(unsigned long page, KermitSettings& settings) {
    int changed = Update(settings.receive_packet, ReadNumber(page, kReceivePacketField, kPacketMin,
                                                             kPacketMax, settings.receive_packet));
    changed += Update(settings.window_size,
                      ReadNumber(page, kWindowSizeField, kWindowMin, kWindowMax, settings.window_size));
    for (int bit = 0; bit < 4; ++bit) {
        const bool on = Checked(page, kFlagBoxes[bit]);
        if (on == ((settings.flags & (1u << bit)) != 0)) continue;
        // Reached only when box and bit differ, so the flip makes them equal: flags 0101 with box
        // 103 newly ticked become 0111. Bits above the fourth are kept.
        settings.flags = static_cast<uint8_t>(settings.flags ^ (1u << bit));
        ++changed;
    }
    DestroyWindow(page);
    return changed;
}
