/*
 * Drives MemberThread through start, suspend, resume, kill and join, and checks the flags, the
 * return codes and the nice value after each step. The bodies run on the new thread and report
 * through atomics, which the test thread polls with Settles. A looping body has to be told to stop
 * before its thread object goes out of scope, because the destructor joins. The last tests cover
 * an object deleted by its own body, a second start, and the size of the stack.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "corelib/semaphore.h"
#include "corelib/thread.h"

namespace {

using namespace std::chrono_literals;

// A body that counts while it runs, so a test can see it stop and go.
struct Counter {
    std::atomic<long> ticks{0};
    std::atomic<bool> stop{false};
    void Count() {
        while (!stop) {
            ++ticks;
            std::this_thread::sleep_for(1ms);
        }
    }
    void Once() { ++ticks; }
    void Block() {
        while (true) std::this_thread::sleep_for(1ms);  // sleep is a cancellation point
    }
};

// Polls for up to 2000 sleeps of 1 ms, so for two seconds or more, then asks once more, so that a
// condition met during the last sleep still counts.
bool Settles(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(1ms);
    return condition();
}

TEST(Thread, DefaultStackSizeIs8192AndThePlatformGetsEnough) {
    EXPECT_EQ(Thread::DefaultStackSize, 8192u);
    EXPECT_GE(Thread::PlatformStackSize(8192), 1024u * 1024u);
    EXPECT_EQ(Thread::PlatformStackSize(64u << 20), 64u << 20);
    // One byte over 2 MiB is no multiple of a page. The result is one whichever size wins, since
    // the rounding up comes after the maximum with the process default.
    EXPECT_EQ(Thread::PlatformStackSize((2u << 20) + 1) % static_cast<unsigned long>(sysconf(_SC_PAGESIZE)),
              0u);
}

TEST(Thread, SetDefaultStackSizeChangesTheClassData) {
    Thread::SetDefaultStackSize(16384);
    EXPECT_EQ(Thread::DefaultStackSize, 16384u);
    // The default is static data shared by the whole test process, and other tests expect 8192.
    Thread::SetDefaultStackSize(8192);
}

TEST(Thread, StartRunsTheMemberAndFlagsFollowTheBody) {
    // Declared before the thread, so it is destroyed after the thread's destructor has joined the
    // body that uses it.
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Count);
    EXPECT_FALSE(thread.started);
    EXPECT_EQ(thread.tid, 0u);
    EXPECT_EQ(thread.stackSize, 8192u);
    ASSERT_EQ(thread.Start(), 0u);
    EXPECT_TRUE(thread.started);
    // Already set here, because Start waits until the new thread has stored its id.
    EXPECT_NE(thread.tid, 0u);
    EXPECT_NE(thread.tid, static_cast<unsigned long>(gettid()));
    // Start may return before the new thread sets inBody, so the flag is polled and not read once.
    EXPECT_TRUE(Settles([&] { return thread.inBody.load(); }));
    counter.stop = true;
    EXPECT_EQ(thread.Join(), 0u);
    EXPECT_FALSE(thread.inBody);
    EXPECT_TRUE(thread.started);  // a finished thread still reads as started
}

TEST(Thread, CallsOnAThreadInTheWrongStateDoNothing) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Count);
    // A marker: a call that finds nothing to do returns rc as it stands, so 99 coming back shows
    // that it left early.
    thread.rc = 99;
    EXPECT_EQ(thread.SuspendThread(), 99u);
    EXPECT_EQ(thread.ResumeThread(), 99u);
    EXPECT_EQ(thread.KillThread(), 99u);
    EXPECT_FALSE(thread.suspended);
    ASSERT_EQ(thread.Start(), 0u);
    EXPECT_EQ(thread.ResumeThread(), 99u);  // never suspended
    EXPECT_FALSE(thread.suspended);
    // Without this the destructor's join would wait forever for Count.
    counter.stop = true;
}

TEST(Thread, SuspendStopsTheBodyAndResumeLetsItGoOn) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Count);
    ASSERT_EQ(thread.Start(), 0u);
    ASSERT_TRUE(Settles([&] { return counter.ticks > 3; }));
    ASSERT_EQ(thread.SuspendThread(), 0u);
    EXPECT_TRUE(thread.suspended);
    // SuspendThread returns only once the thread is parked, so the count can't move between this
    // read and the comparison.
    long frozen = counter.ticks;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counter.ticks, frozen);
    EXPECT_EQ(thread.ResumeThread(), 0u);
    EXPECT_FALSE(thread.suspended);
    thread.rc = 42;
    EXPECT_EQ(thread.ResumeThread(), 42u);  // a second resume does nothing
    EXPECT_TRUE(Settles([&] { return counter.ticks > frozen + 3; }));
    counter.stop = true;
}

TEST(Thread, JoinResumesASuspendedThreadSoItCanEnd) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Count);
    ASSERT_EQ(thread.Start(), 0u);
    ASSERT_EQ(thread.SuspendThread(), 0u);
    counter.stop = true;
    EXPECT_EQ(thread.Join(), 0u);
    EXPECT_FALSE(thread.suspended);
    EXPECT_FALSE(thread.inBody);
}

TEST(Thread, SuspendOfAFinishedThreadFails) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Once);
    ASSERT_EQ(thread.Start(), 0u);
    // inBody is also false before the body begins; the tick rules that out, so both together mean
    // that Once has run and returned.
    ASSERT_TRUE(Settles([&] { return counter.ticks == 1 && !thread.inBody; }));
    EXPECT_EQ(thread.SuspendThread(), ERROR_INVALID_THREADID);
    EXPECT_FALSE(thread.suspended);
}

TEST(Thread, KillEndsABlockedAndASuspendedThread) {
    for (bool suspendFirst : {false, true}) {
        Counter counter;
        MemberThread<Counter> thread(&counter, &Counter::Block);
        ASSERT_EQ(thread.Start(), 0u);
        ASSERT_TRUE(Settles([&] { return thread.inBody.load(); }));
        if (suspendFirst) {
            // A parked thread can't reach the cancellation point in Block, so KillThread has to
            // unpark it.
            ASSERT_EQ(thread.SuspendThread(), 0u);
        }
        EXPECT_EQ(thread.KillThread(), 0u);
        EXPECT_FALSE(thread.started);
        EXPECT_FALSE(thread.suspended);
        EXPECT_EQ(thread.Join(), 0u);
        // The cancellation unwinds past the lines in ThreadStarter that would clear the flag.
        EXPECT_TRUE(thread.inBody);  // left as it was
    }
}

TEST(Thread, ChangePRSetsTheNiceValueOfThatThreadOnly) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Count);
    // Class 2 is valid, so the refusal comes from the thread not having started.
    EXPECT_EQ(thread.ChangePR(2, 0), ERROR_INVALID_THREADID);
    ASSERT_EQ(thread.Start(), 0u);
    int before = getpriority(PRIO_PROCESS, 0);
    // Class 1 with delta 31 gives 19 - 31 / 8 = 16. From a nice value above 16 that would raise
    // the priority, which may need privileges.
    if (before <= 16) {  // lowering a priority is always allowed
        EXPECT_EQ(thread.ChangePR(1, 31), 0u);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(thread.tid)), 16);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);  // the creator is untouched
    }
    EXPECT_EQ(thread.ChangePR(9, 0), ERROR_INVALID_PARAMETER);
    counter.stop = true;
}

// An object deleted by its own body: the destructor's join must not wait
// for the thread that runs it.
struct SelfDeleting {
    MemberThread<SelfDeleting>* thread = nullptr;
    EventSemaphore* done = nullptr;
    void Body() {
        // The destructor's Join finds itself on the thread it would wait for, detaches it and sets
        // ownObjectGone, so ThreadStarter doesn't write to the freed object afterwards.
        delete thread;
        corelib::PostEventSem(done->handle);  // the rc field belongs to the waiter
    }
};

TEST(Thread, AnObjectDeletedByItsOwnBodyDoesNotDeadlock) {
    EventSemaphore done(static_cast<char*>(nullptr), Semaphore::Create, 0, 5000);
    SelfDeleting target;
    target.done = &done;
    target.thread = new MemberThread<SelfDeleting>(&target, &SelfDeleting::Body);
    ASSERT_EQ(target.thread->Start(), 0u);
    // The body uses target and done, which live on this stack, so the test stays until the post
    // arrives.
    EXPECT_EQ(done.Wait(), 0u);
}

TEST(Thread, AThreadCanStartAgainAfterJoin) {
    Counter counter;
    MemberThread<Counter> thread(&counter, &Counter::Once);
    ASSERT_EQ(thread.Start(), 0u);
    // Refused even if Once has already returned: the thread counts as joinable until Join.
    EXPECT_EQ(thread.Start(), ERROR_BUSY);
    thread.Join();
    ASSERT_EQ(thread.Start(), 0u);
    thread.Join();
    EXPECT_EQ(counter.ticks, 2);
}

// The stack the thread really got holds a large local buffer of stdio work.
struct StackUser {
    std::atomic<int> written{0};
    void Body() {
        // 256 KiB is 32 times the nominal 8192 bytes, so this works only because PlatformStackSize
        // raises the request.
        char buffer[256 * 1024];
        written = std::snprintf(buffer, sizeof buffer, "%0*d", 200000, 7);
    }
};

TEST(Thread, TheDefaultStackHoldsRealWork) {
    StackUser user;
    MemberThread<StackUser> thread(&user, &StackUser::Body);
    ASSERT_EQ(thread.Start(), 0u);
    thread.Join();
    EXPECT_EQ(user.written, 200000);
}

}  // namespace
