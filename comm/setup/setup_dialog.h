// The setup program's dialog: shows the suite's program directory and
// whose files are written (setup_jobs.h) and, on OK, runs
// the three jobs one after the other on worker threads (modem list, then
// the profiles, then the desktop objects), each started by the message the
// one before posts. The status line tells which job runs; at the end the
// Cancel button becomes "Exit".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corelib/thread.h"
#include "setup/setup_jobs.h"
#include "window/window.h"

namespace setup {

// What the dialog's handler needs before the window exists: the handler
// itself and the target. The window's construction sends WM_INITDLG while
// the dialog object is still being made; until it is whole, the handler
// shows the target itself and passes the rest on, and only then hands the
// messages to the dialog's own handler.
struct SetupDialogState {
    explicit SetupDialogState(winlib::WinEventHandler::Call dialogHandler);
    void ShowTarget(winlib::HWND dialog) const;
    winlib::WinEventHandler handler;
    SetupTarget target = TargetOfThisRun();
    bool whole = false;
};

class SetupDialog : private SetupDialogState, public winlib::BaseWindow {
public:
    SetupDialog();
    ~SetupDialog() override;

    // The failures the jobs skipped, one line each.
    std::vector<std::string> Problems();

private:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn);
    void Command(unsigned long id);
    void SetStatus(const char* text);
    void ModemJob();
    void ProfileJob();
    void ObjectsJob();
    void Note(std::vector<std::string>& found);

    std::mutex problemsLock_;
    std::vector<std::string> problems_;
    // The jobs' threads, 16 KB each as asked (the platform rounds up).
    MemberThread<SetupDialog> modems_{this, &SetupDialog::ModemJob, 16384};
    MemberThread<SetupDialog> profiles_{this, &SetupDialog::ProfileJob, 16384};
    MemberThread<SetupDialog> objects_{this, &SetupDialog::ObjectsJob, 16384};
};

}  // namespace setup
