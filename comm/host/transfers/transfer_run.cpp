/*
 * Carries out one module request on a worker thread and signals its end through an eventfd. Run
 * stores the result, sets finished_ and then writes to done_, so whoever wakes on the descriptor
 * finds both ready. Destruction keeps asking for an abort until then and joins the thread.
 */
#include "host/transfers/transfer_run.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "host/session/gui.h"

namespace host {

TransferRun::TransferRun(Request request)
    : request_(std::move(request)), report_(std::make_shared<TransferReport>(request_.module)) {
    done_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
}

TransferRun::~TransferRun() {
    // One Abort may not do: the first sends an outside program SIGTERM, and one at least a second
    // later sends SIGKILL.
    while (!finished_) {
        report_->Abort();
        pollfd p{done_, POLLIN, 0};
        poll(&p, 1, 100);
    }
    thread_.join();
    if (done_ >= 0) close(done_);
}

void TransferRun::TakeUnread(void* self, const char* data, uint32_t length) {
    static_cast<TransferRun*>(self)->unread_.append(data, length);
}

void TransferRun::Run() {
    std::vector<char*> files;
    // These pointers lead into request_, which outlives the call because the destructor joins the
    // thread first.
    for (std::string& file : request_.files) files.push_back(file.data());
    TransferRequest request{static_cast<uint32_t>(request_.port),
                            request_.bitsPerSecond,
                            request_.protocol.c_str(),
                            static_cast<uint16_t>(files.size()),
                            request_.lineKind,
                            files.empty() ? nullptr : files.data(),
                            nullptr,
                            request_.downloadDirectory.empty() ? nullptr : request_.downloadDirectory.c_str(),
                            request_.gui != nullptr ? request_.gui->HostWindow() : 0,
                            &TransferRun::TakeUnread,
                            this};
    // Without a gui the module is not called and result_ stays RequestFailed.
    if (request_.gui != nullptr) {
        request_.gui->SetTransfer(report_);
        request_.gui->RunWithStatusObserver(report_.get(), [&] { result_ = request_.process(&request); });
        request_.gui->SetTransfer(nullptr);
    }
    if (result_ == RequestCompleted && report_->Now().programFailed) result_ = RequestFailed;
    finished_ = true;
    std::uint64_t one = 1;
    (void)!write(done_, &one, sizeof one);
}

}  // namespace host
