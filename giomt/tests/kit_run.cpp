/*
 * Runs one transfer for a test and limits how long its peer process may live. RunKit picks the
 * entry point by protocol and direction; Watchdog kills the child from its own thread unless
 * destroyed in time.
 */
#include "kit_run.h"

#include <chrono>
#include <csignal>

namespace giomt_test {

bool RunKit(Kind kind, bool send, const std::vector<std::string>& files, const std::string& target,
            XferParams& params, int* rawResult) {
    std::vector<std::string> names(files);
    // Sized up front, so the links between nodes stay valid.
    std::vector<XferFileNode> nodes(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        nodes[i] = {i + 1 < names.size() ? &nodes[i + 1] : nullptr, names[i].data(), nullptr, 1};
    std::string where = target;
    int result = 0;
    switch (kind) {
        case Kind::Xmodem:
            result = send ? XferSendXModem(names[0].data(), &params) : XferRecvXModem(where.data(), &params);
            break;
        case Kind::Ymodem:
            result = send ? XferSendYModem(nodes.data(), &params) : XferRecvYModem(where.data(), &params);
            break;
        case Kind::Zmodem:
            result = send ? XferSendZModem(nodes.data(), &params) : XferRecvZModem(where.data(), &params);
            break;
    }
    if (rawResult) *rawResult = result;
    // Zmodem signals success with a positive result, the others with zero.
    return kind == Kind::Zmodem ? result > 0 : result == 0;
}

Watchdog::Watchdog(testsupport::Child& child, int limitMs) {
    thread_ = std::thread([this, &child, limitMs] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate also catches over_ being set before the wait begins.
        if (!done_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return over_; }))
            child.Signal(SIGKILL);
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = true;
    }
    done_.notify_all();
    // The thread uses this object and the child, so both must outlive it.
    thread_.join();
}

}  // namespace giomt_test
