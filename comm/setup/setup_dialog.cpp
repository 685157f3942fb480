/*
 * Drives the setup run from the window's messages: OK starts the first job, and each job ends by
 * posting a UM_ message that moves the sequence on. The jobs run on worker threads, gather
 * failures in a vector of their own and hand them over through Note, which shares its lock with
 * Problems. While the window is being built or torn down, `whole` is false and the lambda in
 * SetupDialogState deals with messages in place of SetupDialog::Handler.
 */
#include "setup/setup_dialog.h"

#include <sys/stat.h>

#include "setup/desktop_entries.h"
#include "setup/server_profile.h"
#include "setup/setup_ids.h"
#include "setup/setup_jobs.h"

namespace setup {

namespace {

using namespace winlib;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// "/usr/bin/" becomes "/usr/bin", but a lone "/" stays, as it would otherwise turn into an empty
// text.
std::string WithoutSlash(const std::string& dir) {
    return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

}  // namespace

SetupDialogState::SetupDialogState(WinEventHandler::Call dialogHandler)
    : handler([this, dialogHandler = std::move(dialogHandler)](WinEventHandler& h, MessageStruct& m,
                                                               char& passOn) -> MRESULT {
          if (whole) return dialogHandler(h, m, passOn);
          if (m.msg == WM_INITDLG)
              ShowTarget(m.hwnd);
          else
              passOn = PassOnNext | PassOnDefault;
          return 0;
      }) {}

void SetupDialogState::ShowTarget(HWND dialog) const {
    SetWindowText(WindowFromId(dialog, IDC_DIRECTORY), WithoutSlash(target.programs).c_str());
    if (!target.system)
        SetWindowText(WindowFromId(dialog, IDC_EXPLAIN),
                      ("Not run as root: only your own files are written, in " + target.settings +
                       ". Press OK to write them, Cancel to leave.")
                          .c_str());
}

// SetupDialogState is the first base, so the handler and the target exist by the time BaseWindow
// gets the handler's address and the window's first messages arrive.
SetupDialog::SetupDialog()
    : SetupDialogState(
          [this](WinEventHandler& h, MessageStruct& m, char& passOn) { return Handler(h, m, passOn); }),
      BaseWindow(&handler, 0, DLG_SETUP, 0) {
    whole = true;
}

// With `whole` cleared first, a late done message cannot start another job. The joins then wait
// for the jobs, which use this object's members and post to its window.
SetupDialog::~SetupDialog() {
    whole = false;
    modems_.Join();
    profiles_.Join();
    objects_.Join();
}

std::vector<std::string> SetupDialog::Problems() {
    std::lock_guard<std::mutex> lock(problemsLock_);
    return problems_;
}

void SetupDialog::Note(std::vector<std::string>& found) {
    std::lock_guard<std::mutex> lock(problemsLock_);
    problems_.insert(problems_.end(), found.begin(), found.end());
}

void SetupDialog::SetStatus(const char* text) { SetWindowText(WindowFromId(Window(), IDC_STATUS), text); }

MRESULT SetupDialog::Handler(WinEventHandler&, MessageStruct& message, char& passOn) {
    switch (message.msg) {
        case WM_COMMAND:
            // Only push buttons command the dialog.
            if (LowShort(message.mp2) == CMDSRC_PUSHBUTTON)
                Command(static_cast<unsigned long>(LowShort(message.mp1)));
            return 0;
        case WM_CLOSE:
            PostMsg(message.hwnd, WM_QUIT);
            return 0;
        case UM_MODEMS_DONE:
            SetStatus("Server INI File");
            profiles_.Start();
            return 0;
        case UM_PROFILES_DONE:
            objects_.Start();
            return 0;
        case UM_OBJECTS_DONE:
            SetStatus("Done");
            SetWindowText(WindowFromId(message.hwnd, IDC_CANCEL), "Exit");
            EnableWindow(WindowFromId(message.hwnd, IDC_CANCEL), true);
            return 0;
        default:
            passOn = PassOnNext | PassOnDefault;
            return 0;
    }
}

void SetupDialog::Command(unsigned long id) {
    if (id == IDC_CANCEL) {
        PostMsg(Window(), WM_CLOSE);
        return;
    }
    if (id != IDC_OK) return;
    // Both buttons stay off while the jobs run, so OK cannot start them twice; UM_OBJECTS_DONE
    // turns Cancel on again.
    EnableWindow(WindowFromId(Window(), IDC_OK), false);
    EnableWindow(WindowFromId(Window(), IDC_CANCEL), false);
    SetStatus("Creating Modem List");
    if (Exists(target.ModemList()) &&
        MessageBox(HWND_DESKTOP, Window(), "Modem File exists. Over-write contents ?", "WARNING !", 10,
                   MB_YESNO | MB_WARNING | MB_MOVEABLE) != MBID_YES) {
        // Keeping the old list skips only ModemJob: the posted message takes the sequence on to
        // the profiles.
        PostMsg(Window(), UM_MODEMS_DONE);
        return;
    }
    modems_.Start();
}

void SetupDialog::ModemJob() {
    std::vector<std::string> found;
    if (MakeSettingsPlace(target, found)) WriteModemList(target, found);
    // Note comes before the post, so the failures are already in problems_ when the dialog acts on
    // the message.
    Note(found);
    PostMsg(Window(), UM_MODEMS_DONE);
}

void SetupDialog::ProfileJob() {
    std::vector<std::string> found;
    // The result is not looked at: without the place WriteServerProfile still runs and reports its
    // own failures.
    MakeSettingsPlace(target, found);
    WriteServerProfile(target, found);
    if (!target.system) MakeUserDirectories(target, found);
    Note(found);
    PostMsg(Window(), UM_PROFILES_DONE);
}

void SetupDialog::ObjectsJob() {
    std::vector<std::string> found;
    // The callback gets the dialog back from a void pointer, so what is passed has to be a
    // SetupDialog* and not a pointer to one of its bases.
    WriteDesktopObjects(
        target.programs, DesktopDirectory(), found,
        [](const char* text, void* dialog) { static_cast<SetupDialog*>(dialog)->SetStatus(text); }, this);
    Note(found);
    PostMsg(Window(), UM_OBJECTS_DONE);
}

}  // namespace setup
