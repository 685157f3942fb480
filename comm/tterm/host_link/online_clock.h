// The session's online time as a terminal's status line shows it. The host
// opens the line, and dials a modem's call, before it starts the terminal,
// so the terminal is online from its start; the clock stops when the host
// says the line has closed (TM_LINE_CLOSED), and the time it reached stays.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class OnlineClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit OnlineClock(Clock::time_point start = Clock::now()) : start_(start) {}

    void HangUp(Clock::time_point at = Clock::now());
    bool Online() const { return !end_.has_value(); }
    // Whole seconds online by `now` (or until the hang-up).
    long long Seconds(Clock::time_point now = Clock::now()) const;
    // "Online 01:02:03" (hours past 99 take more digits), or after the
    // hang-up "Offline 01:02:03", the time the line was up.
    std::string Text(Clock::time_point now = Clock::now()) const;
    // Milliseconds from `now` until the count of seconds next goes up.
    long long MillisecondsToNextSecond(Clock::time_point now = Clock::now()) const;

    static std::string HoursMinutesSeconds(long long seconds);

private:
    Clock::time_point start_;
    std::optional<Clock::time_point> end_;
};
