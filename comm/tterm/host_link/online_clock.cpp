/*
 * Derives the online time from a start point and an optional end point; nothing ticks, so callers
 * pass in the moment they ask about.
 */
#include "tterm/host_link/online_clock.h"

#include <algorithm>
#include <cstdio>

void OnlineClock::HangUp(Clock::time_point at) {
    // Only the first hang-up counts, and one dated before the start is moved up to it, so the time
    // is never negative.
    if (!end_) end_ = std::max(at, start_);
}

long long OnlineClock::Seconds(Clock::time_point now) const {
    const Clock::time_point until = end_ ? *end_ : std::max(now, start_);
    return std::chrono::duration_cast<std::chrono::seconds>(until - start_).count();
}

std::string OnlineClock::Text(Clock::time_point now) const {
    return (Online() ? "Online " : "Offline ") + HoursMinutesSeconds(Seconds(now));
}

long long OnlineClock::MillisecondsToNextSecond(Clock::time_point now) const {
    const auto into = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(now, start_) - start_).count();
    // The result runs from 1 to 1000: 1999 ms after the start gives 1000 - 999 = 1, and a whole
    // second gives 1000, never 0.
    return 1000 - into % 1000;
}

std::string OnlineClock::HoursMinutesSeconds(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}
