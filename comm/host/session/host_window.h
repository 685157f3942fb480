// kaltrix's own window, on the window toolkit's thread: an object window that
// every protocol module knows as its host (it posts UM_SETUP_CHANGED there)
// and that every transfer names as its notify window, so a module that
// starts an outside program (UM_PROGRAM_STARTED) has its end watched here
// and the semaphore posted, also when the program could not be started. The
// running transfer's report hears of the program's start and end, and its
// Abort stops the program. On a display the program's output shows in a
// window of its own (UM_QUERY_PROGRAM_OUTPUT).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "window/window.h"

namespace host {

class ProgramOutputWindow;
class TransferReport;

class HostWindow : public winlib::BaseWindow {
public:
    // Made and destroyed on the toolkit's thread, which handles its messages.
    // `showProgramOutput`: there is a display to show an outside program's
    // output on.
    explicit HostWindow(bool showProgramOutput);
    ~HostWindow() override;

    // The report of the transfer that runs now; null between transfers.
    void SetTransfer(std::shared_ptr<TransferReport> report);
    // How many UM_SETUP_CHANGED arrived since the last call.
    int TakeSetupChanges() { return setupChanges_.exchange(0); }
    // Called on the toolkit's thread for every UM_SETUP_CHANGED.
    std::function<void()> onSetupChanged;

private:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    void ProgramStarted(pid_t pid, unsigned long semaphore);
    winlib::MRESULT ProgramOutput(const char* title, const char* logName);

    winlib::WinEventHandler handler_;
    const bool showProgramOutput_;
    std::unique_ptr<ProgramOutputWindow> output_;  // the latest program's
    std::mutex mutex_;
    std::shared_ptr<TransferReport> transfer_;
    std::atomic<int> setupChanges_{0};
};

}  // namespace host
