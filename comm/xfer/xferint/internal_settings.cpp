/*
 * Moves the settings of the internal protocols between the host's profile, an InternalSettings
 * value and the dialog page that edits them. Create hands the values to PageProcedure, which sets
 * the controls when the dialog starts and then only follows clicks on the resume box. Nothing is
 * stored while the user edits: Close reads the controls back, counts the differences and destroys
 * the page. Writing to the profile is a separate step, so closing the page alone does not save.
 */
#include "xfer/xferint/internal_settings.h"

#include "corelib/profile.h"
#include "window/window.h"

using namespace winlib;

namespace {

constexpr const char* kApplication = "Internal Protocols";
constexpr const char* kResumeKey = "ZMRes";
constexpr const char* kAutoCloseKey = "Auto Close";
constexpr const char* kSkipKey = "SkipDup";

enum PageIds : unsigned long {
    kSettingsPage = 2,
    kResumeBox = 102,
    kAutoCloseBox = 104,
    kSkipButton = 105,
    kRenameButton = 106,
    kDuplicatesGroup = 107,
};

// The duplicate choice covers Zmodem too unless Zmodem resumes.
void ShowDuplicateScope(HWND page, bool resume) {
    SetWindowText(WindowFromId(page, kDuplicatesGroup), resume ? "Y modem" : "Z & Y modem");
}

bool Checked(HWND page, unsigned long id) { return SendMsg(WindowFromId(page, id), BM_QUERYCHECK) != 0; }
void Check(HWND page, unsigned long id, bool on) { SendMsg(WindowFromId(page, id), BM_SETCHECK, on ? 1 : 0); }

MRESULT PageProcedure(HWND page, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        const auto* settings = PointerFromParam<const InternalSettings>(mp2);
        Check(page, kResumeBox, settings->zmodem_resume);
        // With resume off no text is set here, so the group keeps the one from the template until
        // the box is clicked.
        if (settings->zmodem_resume) ShowDuplicateScope(page, true);
        Check(page, kAutoCloseBox, settings->auto_close);
        // Just one of the two buttons is set. Close reads only the skip button, so anything but
        // skip counts as rename.
        Check(page, settings->skip_duplicates ? kSkipButton : kRenameButton, true);
        return 0;
    }
    if (msg == WM_CONTROL && LowUShort(mp1) == kResumeBox && HighUShort(mp1) == BN_CLICKED) {
        ShowDuplicateScope(page, Checked(page, kResumeBox));
        return 0;
    }
    // A page of a notebook is never dismissed by its buttons or keys.
    if (msg == WM_COMMAND || msg == WM_CLOSE) return 0;
    return DefDialogProc(page, msg, mp1, mp2);
}

}  // namespace

InternalSettings InternalSettings::Read(unsigned long profile) {
    ProfileFile file(profile);
    InternalSettings settings;
    // A missing key reads as 1, the same default as in the struct; any nonzero number counts as
    // on.
    settings.zmodem_resume = file.GetInt(kApplication, kResumeKey, 1) != 0;
    settings.auto_close = file.GetInt(kApplication, kAutoCloseKey, 1) != 0;
    settings.skip_duplicates = file.GetInt(kApplication, kSkipKey, 1) != 0;
    return settings;
}

void InternalSettings::Write(unsigned long profile) const {
    ProfileFile file(profile);
    file.WriteInt(kApplication, kResumeKey, zmodem_resume ? 1 : 0);
    file.WriteInt(kApplication, kAutoCloseKey, auto_close ? 1 : 0);
    file.WriteInt(kApplication, kSkipKey, skip_duplicates ? 1 : 0);
}

unsigned long SettingsPage::Create(unsigned long module, unsigned long parent, unsigned long owner,
                                   const InternalSettings& settings) {
    // PageProcedure uses this copy only during WM_INITDLG and keeps no pointer to it, so it need
    // not outlive the call that loads the dialog.
    InternalSettings shown = settings;
    return LoadDialog(parent, owner, PageProcedure, module, kSettingsPage, &shown);
}

InternalSettings SettingsPage::Close(unsigned long page, const InternalSettings& before, int& changed) {
    InternalSettings now;
    now.zmodem_resume = Checked(page, kResumeBox);
    now.auto_close = Checked(page, kAutoCloseBox);
    now.skip_duplicates = Checked(page, kSkipButton);
    // Each comparison adds 0 or 1: turning off resume and auto close but leaving the duplicate
    // choice gives 2.
    changed = (now.zmodem_resume != before.zmodem_resume) + (now.auto_close != before.auto_close) +
              (now.skip_duplicates != before.skip_duplicates);
    // The controls go with the page, so they must be read before this.
    DestroyWindow(page);
    return now;
}
