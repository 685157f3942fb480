// What a session learns of a running transfer from the module's status box,
// or from the host window when the module runs an outside program: kept for
// the session's thread (the calls come on the module's worker and the
// program's watch), and the way to abort the transfer as the box's button
// does, or by stopping the program.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "shared/transfer_records.h"
#include "xfer/program_end/program_end_watch.h"
#include "xfer/xferstat/status_observer.h"

namespace host {

class TransferReport : public StatusObserver {
public:
    struct Snapshot {
        std::string file;
        std::string sizeText;
        TransferProgress progress{};
        std::string message;                    // the last message line
        std::vector<std::string> lastMessages;  // the last few, for the reason of a failure
        std::vector<std::string> fileLines;     // what became of each file that did not fail
        std::vector<std::string> failedFiles;   // the names of those that did
        bool ended = false;
        bool programFailed = false;  // the outside program could not start or ended badly
    };

    // `module` names the module in the messages about its outside program.
    explicit TransferReport(std::string module = "") : module_(std::move(module)) {}

    // Presses the box's button, or stops the outside program (by force when
    // asked again a second later): aborts a running transfer. Harmless once
    // it has ended or before it has started.
    void Abort();
    Snapshot Now() const;
    // The line that tells how the transfer ended: "<protocol>: completed
    // [into DIR]" and each file's line; or "<protocol>: failed [into DIR]",
    // the one reason (the module's latest own message, not the kit's plain
    // "Failed"), the files that arrived, and those that did not by name.
    static std::string Outcome(const std::string& protocol, bool completed, const std::string& into,
                               const Snapshot& now);
    // The snapshot as the terminal's status box shows it.
    static transfer_records::TransferStatusRecord StatusRecord(const std::string& protocol,
                                                               const Snapshot& now);

    void TransferStarted(StatusBox& box) override;
    void FileStarted(const char* name, const char* size_text, uint32_t file_size) override;
    void Progress(const TransferProgress& progress) override;
    void FileLine(const char* text, FileOutcome outcome) override;
    void MessageLine(const char* text) override;
    void TransferEnded(int result) override;

    // The module's outside program (0: it could not be started) and its end.
    void ProgramStarted(pid_t pid);
    void ProgramEnded(const xfer_host::ProgramEnd& end);

private:
    // The last message line, kept among the reasons for the outcome; with
    // the mutex held.
    void KeepMessage(const std::string& text);

    mutable std::mutex mutex_;
    const std::string module_;
    StatusBox* box_ = nullptr;  // while the transfer runs
    pid_t program_ = 0;         // while the outside program runs
    std::chrono::steady_clock::time_point stopAsked_{};
    Snapshot now_;
};

}  // namespace host
