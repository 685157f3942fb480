// What a running script reads of the line: the bytes received since it
// started, oldest first, fed by the session loop while the relay to the
// terminal goes on. A read takes bytes from the front, so a script that waits
// for a prompt and then reads sees each byte once. Waits end early when the
// line closes or the script is halted.
//
// The holding is bounded: a script that never reads does not grow the host
// without end; past the capacity the oldest bytes held are dropped (the
// terminal still got them all).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

namespace rexx {

class ReadReqObj {
public:
    static constexpr std::size_t DefaultCapacity = 1 << 20;
    static constexpr int NoTerminator = -1;

    explicit ReadReqObj(std::size_t capacity = DefaultCapacity) : capacity_(capacity) {}

    // From the feeding thread; never blocks on a reader.
    void AddChars(const char* data, std::size_t length);

    // Up to count bytes, ending after the terminator byte when one is given;
    // waits until that many are held, the terminator has arrived, the time is
    // up or the input has ended, and then takes what it has.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout, int terminator = NoTerminator);

    // Takes the bytes through the first occurrence of text and answers true;
    // false at the time-out or the input's end, with every byte still held.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);

    // No more bytes will come (the line has closed) or the script is halted:
    // every wait, now and later, ends with what is held.
    void End();
    bool Ended() const;

private:
    std::size_t ReadyLength(std::size_t count, int terminator) const;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::string held_;
    std::size_t capacity_;
    bool ended_ = false;
};

}  // namespace rexx
