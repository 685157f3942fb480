#include "giomt/session.h"

namespace giomt {

namespace {
constexpr int PollEveryMs = 100;
constexpr int ProgressEveryMs = 100;
}  // namespace

Session::Session(XferParams* params, Line& lineIn)
    : line(lineIn), options(params->options), params_(params) {}

int Session::Ask(int code, void* info) {
    return params_->status_callback ? params_->status_callback(code, info, params_) : 0;
}

int Session::AskReceive(XferFileInfo* info, bool exists) {
    if (!params_->status_callback) return exists ? XferAnswerSkip : XferAnswerWrite;
    return params_->status_callback(XferStatusReceiveFile, info, params_);
}

void Session::HandBackUnread() {
    if (line.Available() == 0) return;
    XferBytes unread{reinterpret_cast<const char*>(line.Data()), static_cast<uint32_t>(line.Available())};
    Ask(XferStatusUnreadInput, &unread);
    line.Consume(line.Available());
}

bool Session::ConfirmCancel() { return line.Get(1000) == 24; }

void Session::Error(int code, const std::string& detail) {
    ++errorsInRow_;
    Ask(code, detail.empty() ? nullptr : const_cast<char*>(detail.c_str()));
}

void Session::WriteFailed(int code, uint64_t bytesOnDisk) {
    uint32_t position = static_cast<uint32_t>(bytesOnDisk);
    Ask(XferStatusReceivedPosition, &position);
    Error(code);
}

void Session::Progress(int code, uint32_t value) {
    // Positions are throttled (the last one of a file is sent by the caller
    // with force through a fresh code); increments must all arrive.
    if (code == XferStatusSentPosition || code == XferStatusReceivedPosition) {
        int64_t now = NowMs();
        if (now - lastProgressMs_ < ProgressEveryMs) return;
        lastProgressMs_ = now;
    }
    Ask(code, &value);
}

bool Session::AbortRequested() {
    if (abortSeen_) return true;
    int64_t now = NowMs();
    if (now - lastPollMs_ < PollEveryMs) return false;
    lastPollMs_ = now;
    abortSeen_ = Ask(XferStatusAbortPoll, nullptr) == 1;
    return abortSeen_;
}

int Session::Wait(int timeoutMs) {
    if (line.Available()) return line.Get(0);
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        int64_t left = deadline - NowMs();
        int c = line.Get(static_cast<int>(left < PollEveryMs ? (left > 0 ? left : 0) : PollEveryMs));
        if (c != Line::Timeout) return c;
        if (AbortRequested()) return Aborted;
        if (NowMs() >= deadline) return Line::Timeout;
    }
}

int Session::UserAbort() {
    Cancel();
    Ask(XferStatusUserAbort, nullptr);
    return XferStatusUserAbort;
}

int Session::GiveUp() {
    Cancel();
    Ask(XferStatusGivingUp, nullptr);
    return XferStatusGivingUp;
}

void Session::Cancel() {
    line.SendCancel();
    // A peer that streams to us may be stuck writing into a full line and only
    // reads the cancel once it can write again: take what it still sends for
    // a moment, until it falls quiet. What came last goes back to the
    // caller, who can tell the sender's last data from what followed it.
    line.DrainKeepingTheEnd(CancelQuietMs, CancelDrainLimitMs);
}

int Session::AnswerMs(size_t bytesInFlight) const { return 10000 + 2 * line.MsFor(bytesInFlight); }

}  // namespace giomt
