/*
 * Passes data and events between a script's thread and the session loop. The strings and the
 * return code change under one mutex, the flags are atomics, and an eventfd wakes the loop's poll.
 * Send() blocks while too much waits, until TakeOutgoing(), LineClosed() or Halt() releases it.
 */
#include "host/script_link.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace host {

ScriptLink::ScriptLink() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ScriptLink::~ScriptLink() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

void ScriptLink::Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void ScriptLink::NoteInterrupt() {
    // Set before interrupted_, so a loop that takes the interrupt also sees the interpreter
    // halting.
    interpreterHalting_.store(true);
    interrupted_.store(true);
    Wake();
}

void ScriptLink::ClearWake() {
    uint64_t count;
    // One read resets the counter however many wakes came, so clear before taking what waits; a
    // later wake then stays pending.
    [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
}

bool ScriptLink::Send(std::string_view text) {
    std::unique_lock lock(mutex_);
    // The limit is tested before the append, so a text may overshoot it: with 65535 bytes waiting,
    // 100 more are still accepted.
    taken_.wait(lock, [&] { return lineClosed_ || received_.Ended() || outgoing_.size() < SendLimit; });
    if (lineClosed_ || received_.Ended()) return false;
    outgoing_.append(text);
    lock.unlock();
    Wake();
    return true;
}

void ScriptLink::Halt() {
    halted_.store(true);
    received_.End();
    { std::lock_guard lock(mutex_); }
    // Passing through the mutex first means a sender has either seen the ended input or is already
    // waiting, so it cannot miss this.
    taken_.notify_all();
}

void ScriptLink::Ended(int returnCode) {
    {
        std::lock_guard lock(mutex_);
        returnCode_ = returnCode;
    }
    Wake();
}

void ScriptLink::ShowLine(const std::string& line) {
    {
        std::lock_guard lock(mutex_);
        shownLine_ = line;
    }
    Wake();
}

std::optional<std::string> ScriptLink::TakeShownLine() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> line;
    line.swap(shownLine_);
    return line;
}

std::string ScriptLink::TakeOutgoing() {
    std::string taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(outgoing_);
    }
    taken_.notify_all();
    return taken;
}

void ScriptLink::LineClosed() {
    {
        std::lock_guard lock(mutex_);
        lineClosed_ = true;
        outgoing_.clear();
    }
    received_.End();
    taken_.notify_all();
}

std::optional<int> ScriptLink::ReturnCode() const {
    std::lock_guard lock(mutex_);
    return returnCode_;
}

}  // namespace host
