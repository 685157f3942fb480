// The host's own messages while a terminal owns the user's screen: they go to
// a log file (the session directory's kaltrix.log, or --log FILE), never to the
// terminal. The one message that ends a failed session is printed by main
// after the terminal has gone.
//
// A peer can make the host report the same thing without end (a terminal
// sending records of an unknown code, say), so the log stays small: after a
// few lines of one shape in a row (the same text but for its numbers) the
// rest of the run is only counted, and one line with the count closes it; and
// past a number of lines a minute the others are counted and reported when
// the minute is over. Control characters of a message are written as \xHH,
// so a text a peer sent cannot forge lines of its own.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace host {

class HostLog {
public:
    // Lines of one shape written in a row before the rest is counted.
    static constexpr unsigned RunLines = 5;
    // Lines written in one minute before the rest of it is counted.
    static constexpr unsigned MinuteLines = 1000;

    HostLog() = default;
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;
    ~HostLog();

    // false when the file cannot be opened; messages are then dropped.
    bool Open(const std::string& path);
    void Write(const std::string& message);

private:
    using Clock = std::chrono::steady_clock;

    void CloseRun();
    bool WithinMinute();
    void Put(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string runShape_;
    unsigned runLength_ = 0;     // lines of runShape_ in a row, written or not
    unsigned long runHeld_ = 0;  // of them, those not written
    Clock::time_point minuteStart_{};
    unsigned minuteLines_ = 0;
    unsigned long minuteHeld_ = 0;
};

}  // namespace host
