/*
 * Answers three messages on the window and passes the others on. A program's start is reported to
 * the current transfer and then watched, with the report carried into the watch's callback. A
 * request for an output window yields a descriptor to write to. The transfer pointer is guarded by
 * mutex_ and the setup count is atomic, so both can be reached from another thread than the
 * handler's.
 */
#include "host/session/host_window.h"

#include "host/transfers/program_output_window.h"
#include "host/transfers/transfer_report.h"
#include "xfer/program_end/program_end_watch.h"
#include "xfer/protocol_module.h"

namespace host {

HostWindow::HostWindow(bool showProgramOutput)
    : BaseWindow("CommHost", 0, winlib::HWND_DESKTOP),
      handler_(this, &HostWindow::Handler),
      showProgramOutput_(showProgramOutput) {
    RegisterOnce();
    CreateOwnWindow({});
    InstallHandler(&handler_);
}

HostWindow::~HostWindow() = default;

void HostWindow::SetTransfer(std::shared_ptr<TransferReport> report) {
    std::lock_guard lock(mutex_);
    transfer_ = std::move(report);
}

winlib::MRESULT HostWindow::Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn) {
    switch (m.msg) {
        case UM_SETUP_CHANGED:
            ++setupChanges_;
            if (onSetupChanged) onSetupChanged();
            return 0;
        case UM_QUERY_PROGRAM_OUTPUT:
            return ProgramOutput(winlib::PointerFromParam<const char>(m.mp1),
                                 winlib::PointerFromParam<const char>(m.mp2));
        case UM_PROGRAM_STARTED:
            ProgramStarted(static_cast<pid_t>(m.mp1), static_cast<unsigned long>(m.mp2));
            return 0;
        default:
            passOn = winlib::PassOnNext | winlib::PassOnDefault;
            return 0;
    }
}

// The watch keeps the transfer's report for as long as it may tell it of
// the program's end.
void HostWindow::ProgramStarted(pid_t pid, unsigned long semaphore) {
    // The pointer is copied under the lock and used outside it, so the report's own work never
    // runs with mutex_ held, and the copy keeps the report alive if SetTransfer replaces it
    // meanwhile.
    std::shared_ptr<TransferReport> report;
    {
        std::lock_guard lock(mutex_);
        report = transfer_;
    }
    if (report != nullptr) report->ProgramStarted(pid);
    xfer_host::WatchProgramEnd(pid, semaphore, [report](const xfer_host::ProgramEnd& end) {
        if (report != nullptr) report->ProgramEnded(end);
    });
}

// The descriptor + 1 that the program writes to, 0 for none.
winlib::MRESULT HostWindow::ProgramOutput(const char* title, const char* logName) {
    if (!showProgramOutput_ || title == nullptr || logName == nullptr) return 0;
    // The previous program's window is destroyed before the new one is built.
    output_.reset();
    int programEnd = -1;
    output_ = std::make_unique<ProgramOutputWindow>(title, logName, programEnd);
    // Descriptor 0 is a valid one, hence the shift: 7 is answered as 8, and 0 is left to mean
    // none.
    return programEnd >= 0 ? programEnd + 1 : 0;
}

}  // namespace host
