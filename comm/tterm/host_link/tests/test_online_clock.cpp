// The online time a terminal's status line shows: its spelling, its count
// from the start, and the hang-up that stops it.
#include <gtest/gtest.h>

#include "tterm/host_link/online_clock.h"

namespace {

using namespace std::chrono_literals;

// 3661 is 3600 + 60 + 1, one of each unit. 359999 is the last count whose hours fit two digits,
// and 360000 shows the field growing instead of wrapping.
TEST(OnlineClock, SpellsHoursMinutesAndSeconds) {
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(OnlineClock::HoursMinutesSeconds(c.seconds), c.text) << c.seconds;
}

// All times are fixed points passed in, so the test neither sleeps nor depends on the real clock.
TEST(OnlineClock, CountsWholeSecondsUntilTheHangUp) {
    const OnlineClock::Clock::time_point start{};
    OnlineClock clock(start + 10s);
    EXPECT_EQ(clock.Text(start + 10s), "Online 00:00:00");
    EXPECT_EQ(clock.Seconds(start), 0) << "a time before the start counts as the start";
    EXPECT_EQ(clock.Seconds(start + 11999ms), 1);
    // 11999 ms is 1999 ms after the start at 10 s, so 1 ms is left of the second; at 12 s a full
    // 1000 ms lies ahead.
    EXPECT_EQ(clock.MillisecondsToNextSecond(start + 11999ms), 1);
    EXPECT_EQ(clock.MillisecondsToNextSecond(start + 12s), 1000);
    // 75.5 s less the start at 10 s is 65.5 s, which is cut to 65 and shown as 00:01:05. Had the
    // second hang-up counted, the text would be 00:03:10.
    clock.HangUp(start + 75500ms);
    clock.HangUp(start + 200s);
    EXPECT_FALSE(clock.Online());
    EXPECT_EQ(clock.Text(start + 1h), "Offline 00:01:05") << "the first hang-up counts";
}

}  // namespace
