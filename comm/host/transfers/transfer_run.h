// One transfer of a session: the module's ProcessRequest on a thread of its
// own (it blocks until the transfer is over, and the module's windows need
// the window toolkit's thread free), with the session's report registered as
// the observer of its status box and with the host window, which watches an
// outside program the module starts. Descriptor() becomes readable at the end.
// What the module read from the line beyond the transfer's end is kept for
// the session, which gives it to the terminal.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/transfers/transfer_report.h"
#include "xfer/protocol_module.h"

namespace host {

class Gui;

class TransferRun {
public:
    struct Request {
        ProcessRequestFn process;
        std::string protocol;
        int port;
        unsigned bitsPerSecond;
        uint16_t lineKind;  // LINE_KIND_*
        std::vector<std::string> files;
        std::string downloadDirectory;
        std::string module;          // its display name
        Gui* gui = nullptr;  // the notify window and the toolkit's message queue
    };

    explicit TransferRun(Request request);
    // Aborts a transfer still running and waits for its end.
    ~TransferRun();
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

    int Descriptor() const { return done_; }
    bool Finished() const { return finished_; }
    // ProcessRequest's result, once Finished(); a failed outside program
    // makes it RequestFailed, since the module cannot tell.
    int32_t Result() const { return result_; }
    TransferReport& Report() { return *report_; }
    const std::string& Protocol() const { return request_.protocol; }
    // The input the module read beyond the transfer's end, once Finished().
    const std::string& Unread() const { return unread_; }

private:
    void Run();
    static void TakeUnread(void* self, const char* data, uint32_t length);

    Request request_;
    // Shared with the watch of an outside program, which may tell it of the
    // program's end after the module has returned.
    std::shared_ptr<TransferReport> report_;
    std::string unread_;  // written by the module's threads until the end
    int done_ = -1;       // an eventfd
    std::atomic<bool> finished_{false};
    std::atomic<int32_t> result_{RequestFailed};
    std::thread thread_;
};

}  // namespace host
