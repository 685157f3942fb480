/*
 * Holds received bytes in a bounded queue between the thread that feeds it and the script that
 * reads it. AddChars and End change the state under the mutex and then wake the waiters; Read and
 * WaitFor sleep on the condition and take bytes from the front under the same lock.
 */
#include "rexx/read_req_obj.h"

#include <algorithm>

namespace rexx {

void ReadReqObj::AddChars(const char* data, std::size_t length) {
    {
        std::lock_guard lock(mutex_);
        held_.append(data, length);
        if (held_.size() > capacity_) held_.erase(0, held_.size() - capacity_);
    }
    arrived_.notify_all();
}

std::size_t ReadReqObj::ReadyLength(std::size_t count, int terminator) const {
    std::size_t length = std::min(count, held_.size());
    if (terminator != NoTerminator) {
        std::size_t at = held_.find(static_cast<char>(terminator));
        // With "ab\ncd" held, a count of 10 and a newline as terminator this gives 3. A terminator
        // beyond count is ignored.
        if (at != std::string::npos && at < length) return at + 1;
    }
    return length;
}

std::string ReadReqObj::Read(std::size_t count, std::chrono::milliseconds timeout, int terminator) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] {
        if (ended_ || held_.size() >= count) return true;
        return terminator != NoTerminator && held_.find(static_cast<char>(terminator)) != std::string::npos;
    });
    std::size_t length = ReadyLength(count, terminator);
    std::string taken = held_.substr(0, length);
    held_.erase(0, length);
    return taken;
}

bool ReadReqObj::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::size_t at = std::string::npos;
    arrived_.wait_for(lock, timeout, [&] {
        // Searching from the front on each wake also finds text that arrived in two pieces.
        at = held_.find(text);
        return at != std::string::npos || ended_;
    });
    if (at == std::string::npos) return false;
    held_.erase(0, at + text.size());
    return true;
}

void ReadReqObj::End() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    arrived_.notify_all();
}

bool ReadReqObj::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

}  // namespace rexx
