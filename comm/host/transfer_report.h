// What a session learns of a running transfer from the module's status box:
// kept for the session's thread (the calls come on the module's worker),
// and the way to abort the transfer as the box's button does.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "shared/transfer_records.h"
#include "xfer/xferstat/status_observer.h"

namespace host {

class TransferReport : public StatusObserver {
public:
    struct Snapshot {
        std::string file;
        std::string sizeText;
        TransferProgress progress{};
        std::string message;                 // the last message line
        std::vector<std::string> fileLines;  // what became of each file
        bool ended = false;
    };

    // Presses the box's button: aborts a running transfer. Harmless once it
    // has ended or before the box exists.
    void Abort();
    Snapshot Now() const;
    // The snapshot as the terminal's status box shows it.
    static transfer_records::TransferStatusRecord StatusRecord(const std::string& protocol,
                                                               const Snapshot& now);

    void TransferStarted(StatusBox& box) override;
    void FileStarted(const char* name, const char* size_text, uint32_t file_size) override;
    void Progress(const TransferProgress& progress) override;
    void FileLine(const char* text, FileOutcome outcome) override;
    void MessageLine(const char* text) override;
    void TransferEnded(int result) override;

private:
    mutable std::mutex mutex_;
    StatusBox* box_ = nullptr;  // while the transfer runs
    Snapshot now_;
};

}  // namespace host
