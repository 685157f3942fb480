/*
 * Runs the repeating and the one-shot timer against a real event semaphore and counts the posts
 * that arrive. Each test gets a fresh semaphore from the fixture, which outlives the timers made
 * in the test body. The time limits are loose, since a busy machine delays ticks.
 */
#include "corelib/timer.h"

#include "corelib/semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class TimerTest : public ::testing::Test {
protected:
    // Counts the posts seen by resetting the semaphore after each wait.
    int CountPosts(std::chrono::milliseconds span) {
        int posts = 0;
        auto end = Clock::now() + span;
        while (Clock::now() < end) {
            // The short wait lets the loop look at the clock again when no posts come; the span
            // can run over by about 50 ms.
            if (corelib::WaitEventSem(event.handle, 50) == 0) {
                unsigned long count = 0;
                corelib::ResetEventSem(event.handle, &count);
                // Several posts may arrive before the reset, so its count is added and not just
                // one.
                posts += static_cast<int>(count);
            }
        }
        return posts;
    }

    EventSemaphore event{static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT};
};

TEST_F(TimerTest, AsyncTimerTicksUntilStopped) {
    ASSERT_EQ(event.rc, 0u);
    AsyncTimer timer(&event, 100);
    EXPECT_EQ(timer.handle, 0u);  // nothing runs before Start
    ASSERT_EQ(timer.Start(), 0u);
    EXPECT_NE(timer.handle, 0u);
    int posts = CountPosts(std::chrono::milliseconds(1000));
    // About ten ticks fit into 1000 ms at 100 ms each; the bounds allow for late ticks and a
    // little overrun.
    EXPECT_GE(posts, 5);
    EXPECT_LE(posts, 12);

    ASSERT_EQ(timer.Stop(), 0u);
    EXPECT_EQ(timer.handle, 0u);
    unsigned long count = 0;
    // Drops posts made between the last count and Stop, which would otherwise be taken for ticks
    // of a stopped timer.
    corelib::ResetEventSem(event.handle, &count);
    EXPECT_EQ(CountPosts(std::chrono::milliseconds(350)), 0);
    EXPECT_EQ(timer.Stop(), ERROR_TS_NOTIMER);
}

TEST_F(TimerTest, EachWaitAfterAResetLastsAboutOneInterval) {
    AsyncTimer timer(&event, 100);
    ASSERT_EQ(timer.Start(), 0u);
    ASSERT_EQ(event.Wait(), 0u);  // the first tick sets the phase
    for (int i = 0; i < 3; ++i) {
        unsigned long count = 0;
        corelib::ResetEventSem(event.handle, &count);
        auto start = Clock::now();
        ASSERT_EQ(corelib::WaitEventSem(event.handle, 2000), 0u);
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_LT(waited, 1000);
    }
}

TEST_F(TimerTest, SingleEventTimerPostsOnce) {
    auto start = Clock::now();
    SingleEventTimer timer(&event, 100);
    ASSERT_EQ(timer.rc, 0u);
    ASSERT_EQ(corelib::WaitEventSem(event.handle, 3000), 0u);
    // The clock was read before the timer was made, so the full 100 ms should have passed; 80
    // leaves some tolerance.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
    unsigned long count = 0;
    corelib::ResetEventSem(event.handle, &count);
    EXPECT_EQ(count, 1u);
    // Four intervals long, so a timer that repeated would show up.
    EXPECT_EQ(CountPosts(std::chrono::milliseconds(400)), 0);
}

TEST_F(TimerTest, DestroyedTimerPostsNothing) {
    {
        // The inner scope destroys both timers before the count begins; 300 ms would hold about
        // six ticks of 50 ms.
        AsyncTimer timer(&event, 50);
        ASSERT_EQ(timer.Start(), 0u);
        SingleEventTimer once(&event, 50);
    }
    EXPECT_EQ(CountPosts(std::chrono::milliseconds(300)), 0);
}

TEST_F(TimerTest, TimersThatCannotRunSayWhy) {
    AsyncTimer none(nullptr, 100);
    EXPECT_EQ(none.Start(), ERROR_TS_SEMHANDLE);
    EXPECT_EQ(none.handle, 0u);
    AsyncTimer zero(&event, 0);
    EXPECT_EQ(zero.Start(), ERROR_INVALID_PARAMETER);
    SingleEventTimer orphan(nullptr, 10);
    EXPECT_EQ(orphan.rc, ERROR_TS_SEMHANDLE);
    EXPECT_EQ(CountPosts(std::chrono::milliseconds(150)), 0);
}

TEST_F(TimerTest, ForkedChildGetsTimersOfItsOwn) {
    SingleEventTimer parentTimer(&event, 10);  // the parent's timer thread runs
    ASSERT_EQ(corelib::WaitEventSem(event.handle, 3000), 0u);
    pid_t child = fork();
    // fork copies only the calling thread, so the parent's timer thread doesn't exist here and the
    // child needs one of its own.
    if (child == 0) {
        EventSemaphore childEvent(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
        SingleEventTimer once(&childEvent, 50);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the test program; the result travels back as the exit status.
        _exit(corelib::WaitEventSem(childEvent.handle, 3000) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
