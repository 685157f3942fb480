/*
 * Tests event, mutex and multiple-wait semaphores, both through their wrapper objects and through
 * the corelib calls on raw handles. Most tests create a semaphore, let a second thread or a forked
 * process act on it, and check the return codes on both sides. A wrapper keeps the result of its
 * construction in rc and uses the timeout given there when Wait or Request is called without one.
 * Shared semaphores are recorded in a registry whose name is set in the environment before the
 * first test runs, so parent and child processes find the same one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "corelib/semaphore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shared semaphores of this test run live in a registry of its own, removed
// at the end (forked children inherit the name).
class PrivateRegistry : public ::testing::Environment {
public:
    // Runs before the first test, so the variable is in place before a test creates a semaphore.
    // The process id keeps parallel runs apart, and the final 1 replaces a value inherited from
    // the caller's environment.
    void SetUp() override {
        name_ = "/kaltrix-sem-test-" + std::to_string(getpid());
        setenv("KALTRIX_SEM_REGISTRY", name_.c_str(), 1);
    }
    void TearDown() override { shm_unlink(name_.c_str()); }

private:
    std::string name_;
};

// The variable exists only so that the registration happens during static initialisation, before
// the tests start. GoogleTest takes ownership of the object and deletes it.
const auto* registry = ::testing::AddGlobalTestEnvironment(new PrivateRegistry);

// A semaphore name no other test run uses at the same time.
std::string UniqueName(const char* what) {
    // The id is that of the calling process, so a forked child must reuse the parent's string;
    // calling this again in the child would give another name.
    return std::string("\\SEM32\\KALTRIX\\TEST\\") + what + "." + std::to_string(getpid());
}

// Wait takes its limit of 50 ms from the constructor. The check asks for only 45 ms to leave some
// room for timer rounding.
TEST(EventSemaphore, CreatedResetSoAFiniteWaitTimesOut) {
    EventSemaphore event(static_cast<char*>(nullptr), Semaphore::Create, 0, 50);
    ASSERT_EQ(event.rc, 0u);
    ASSERT_TRUE(event.handleHeld);
    auto begin = Clock::now();
    EXPECT_EQ(event.Wait(), ERROR_TIMEOUT);
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(45));
}

// A wait does not consume the post, so the second Wait returns at once. The delay lets the main
// thread block first, but the result is the same if the post comes earlier.
TEST(EventSemaphore, PostWakesAWaiterAndStaysPostedUntilReset) {
    EventSemaphore event(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        corelib::PostEventSem(event.handle);
    });
    EXPECT_EQ(event.Wait(), 0u);
    poster.join();
    EXPECT_EQ(event.Wait(), 0u);
    EXPECT_EQ(event.Post(), ERROR_ALREADY_POSTED);
    unsigned long count = 0;
    EXPECT_EQ(corelib::ResetEventSem(event.handle, &count), 0u);
    // The refused post is counted too: one from the thread plus one that returned
    // ERROR_ALREADY_POSTED makes 2.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(event.Reset(), ERROR_ALREADY_RESET);
    EXPECT_EQ(corelib::WaitEventSem(event.handle, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
}

TEST(EventSemaphore, OpenByHandleMakesASecondUsableObject) {
    EventSemaphore creator(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    {
        // The inner scope makes this object's destructor run before the creator is used again.
        EventSemaphore opened(creator.handle, Semaphore::Open, 0, 0);
        EXPECT_EQ(opened.rc, 0u);
        EXPECT_TRUE(opened.handleHeld);
        EXPECT_EQ(opened.handle, creator.handle);
        EXPECT_EQ(opened.Post(), 0u);
    }
    // The opener's close left the creator's semaphore alive and posted.
    EXPECT_EQ(creator.Wait(), 0u);
}

// Only Open takes a share in an existing handle. With the other requests the object merely carries
// the number and must not close it when destroyed, or the creator's Post at the end would fail.
TEST(EventSemaphore, HandleRequestsOtherThanOpenOnlyHoldTheHandle) {
    EventSemaphore creator(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    for (auto request : {Semaphore::Create, Semaphore::Neither}) {
        EventSemaphore holder(creator.handle, request, 0, 0);
        EXPECT_FALSE(holder.handleHeld);
        EXPECT_EQ(holder.handle, creator.handle);
    }
    EXPECT_EQ(creator.Post(), 0u);  // the holders closed nothing
}

// handleHeld says that an open was requested, not that it worked; success has to be read from rc.
TEST(EventSemaphore, FailedOpenStillMarksTheHandleHeld) {
    EventSemaphore bogus(12345678UL, Semaphore::Open, 0, 0);
    EXPECT_EQ(bogus.rc, ERROR_INVALID_HANDLE);
    EXPECT_TRUE(bogus.handleHeld);
    std::string missing = UniqueName("missing");
    EventSemaphore byName(missing.data(), Semaphore::Open, 0, 0);
    EXPECT_EQ(byName.rc, ERROR_SEM_NOT_FOUND);
}

TEST(EventSemaphore, NamedOpenFindsTheSameSemaphoreWithoutRegardToCase) {
    std::string name = UniqueName("Named");
    EventSemaphore creator(name.data(), Semaphore::Create, 0, 0);
    ASSERT_EQ(creator.rc, 0u);
    EventSemaphore duplicate(name.data(), Semaphore::Create, 0, 0);
    EXPECT_EQ(duplicate.rc, ERROR_DUPLICATE_NAME);
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EventSemaphore opener(upper.data(), Semaphore::Open, 0, 0);
    ASSERT_EQ(opener.rc, 0u);
    EXPECT_EQ(opener.handle, creator.handle);
    EXPECT_EQ(opener.Post(), 0u);
    EXPECT_EQ(creator.Wait(), 0u);
    // An event's name does not satisfy a request for a mutex, so the kind is part of the lookup.
    MutexSemaphore wrongKind(name.data(), Semaphore::Open, 0, 0);
    EXPECT_EQ(wrongKind.rc, ERROR_SEM_NOT_FOUND);
}

TEST(EventSemaphore, CloseWhileAThreadWaitsIsRefused) {
    unsigned long handle = 0;
    ASSERT_EQ(corelib::CreateEventSem(nullptr, &handle, 0, false), 0u);
    std::thread waiter([&] { corelib::WaitEventSem(handle, SEM_INDEFINITE_WAIT); });
    // Gives the thread time to enter its wait; the busy result below depends on a waiter being
    // there.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(corelib::CloseEventSem(handle), ERROR_SEM_BUSY);
    // The refused close left the handle working, so this post can still wake the waiter. Only
    // after the join can the close succeed, and from then on the handle is invalid.
    corelib::PostEventSem(handle);
    waiter.join();
    EXPECT_EQ(corelib::CloseEventSem(handle), 0u);
    EXPECT_EQ(corelib::PostEventSem(handle), ERROR_INVALID_HANDLE);
}

// Ownership belongs to a thread and is counted: two requests need two releases, and a third
// release is refused. While the main thread owns the mutex, the other thread can neither release
// it nor obtain it within 30 ms.
TEST(MutexSemaphore, RequestsNestAndOnlyTheOwnerReleases) {
    MutexSemaphore mutex(static_cast<char*>(nullptr), Semaphore::Create, 0, 50);
    ASSERT_EQ(mutex.rc, 0u);
    EXPECT_EQ(mutex.Request(), 0u);
    EXPECT_EQ(mutex.Request(), 0u);
    unsigned long otherResult = 0, otherRelease = 0;
    std::thread other([&] {
        otherRelease = corelib::ReleaseMutexSem(mutex.handle);
        otherResult = corelib::RequestMutexSem(mutex.handle, 30);
    });
    other.join();
    EXPECT_EQ(otherRelease, ERROR_NOT_OWNER);
    EXPECT_EQ(otherResult, ERROR_TIMEOUT);
    EXPECT_EQ(mutex.Release(), 0u);
    EXPECT_EQ(mutex.Release(), 0u);
    EXPECT_EQ(mutex.Release(), ERROR_NOT_OWNER);
    std::thread taker([&] {
        otherResult = corelib::RequestMutexSem(mutex.handle, 1000);
        // Without this release the thread would end as owner and leave the mutex in the owner-died
        // state.
        corelib::ReleaseMutexSem(mutex.handle);
    });
    taker.join();
    EXPECT_EQ(otherResult, 0u);
}

// The counters are plain ints guarded by nothing but the mutex under test. If two threads were
// ever inside together, inside could reach 2 and most would record it; lost updates would leave
// total below 4 * 200 = 800.
TEST(MutexSemaphore, WaitersGetTheMutexOneAtATime) {
    MutexSemaphore mutex(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    int inside = 0, most = 0, total = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                WinRequestMutexSemaphore(mutex, SEM_INDEFINITE_WAIT);
                most = std::max(most, ++inside);
                ++total;
                --inside;
                corelib::ReleaseMutexSem(mutex.handle);
            }
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 800);
}

// The join guarantees that the owner has ended before the request. ERROR_SEM_OWNER_DIED still
// grants ownership, so it has to be followed by a release; after that the mutex behaves normally
// and the next request returns 0.
TEST(MutexSemaphore, AMutexWhoseOwnerEndedPassesOnWithOwnerDied) {
    MutexSemaphore mutex(static_cast<char*>(nullptr), Semaphore::Create, 0, 2000);
    std::thread owner([&] { corelib::RequestMutexSem(mutex.handle, 0); });
    owner.join();
    EXPECT_EQ(mutex.Request(), ERROR_SEM_OWNER_DIED);
    EXPECT_EQ(mutex.Release(), 0u);
    EXPECT_EQ(mutex.Request(), 0u);
    EXPECT_EQ(mutex.Release(), 0u);
}

// Three events in one list: the records follow list order, and a wait
// reports the user value of the posted one (the first in list order when
// several are posted).
TEST(MuxEventWait, ThreeNodesMakeThreeRecordsInListOrder) {
    EventSemaphore a(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    EventSemaphore b(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    EventSemaphore c(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    // The nodes are built from last to first because each one stores the address of its successor.
    MuxHelp<EventSemaphore> third{&c, nullptr, 30};
    MuxHelp<EventSemaphore> second{&b, &third, 20};
    MuxHelp<EventSemaphore> first{&a, &second, 10};
    MuxEventWait mux(&first, nullptr, Semaphore::Create, DCMW_WAIT_ANY, 40);
    ASSERT_EQ(mux.rc, 0u);
    ASSERT_TRUE(mux.handleHeld);

    // CreateSemList is given no length, so the array needs room for one record per node.
    _SEMRECORD records[3] = {};
    mux.CreateSemList(records);
    EXPECT_EQ(records[0].hsemCur, a.handle);
    EXPECT_EQ(records[1].hsemCur, b.handle);
    EXPECT_EQ(records[2].hsemCur, c.handle);
    EXPECT_EQ(records[0].ulUser, 10u);
    EXPECT_EQ(records[1].ulUser, 20u);
    EXPECT_EQ(records[2].ulUser, 30u);

    unsigned long user = 0;
    EXPECT_EQ(mux.Wait(&user), ERROR_TIMEOUT);
    c.Post();
    EXPECT_EQ(mux.Wait(&user), 0u);
    EXPECT_EQ(user, 30u);
    // c is still posted from before, as the multiple wait does not reset it. With b and c both
    // posted the answer is 20, because b comes first in the list.
    b.Post();
    EXPECT_EQ(mux.Wait(&user), 0u);
    EXPECT_EQ(user, 20u);
}

// Both objects watch the same two events. Posting b alone satisfies the first with user value 2
// but leaves the second to time out after 30 ms, until a is posted as well.
TEST(MuxEventWait, WakesWhenAnotherThreadPostsAndWaitAllNeedsEvery) {
    EventSemaphore a(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    EventSemaphore b(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    MuxHelp<EventSemaphore> second{&b, nullptr, 2};
    MuxHelp<EventSemaphore> first{&a, &second, 1};
    MuxEventWait any(&first, nullptr, Semaphore::Create, DCMW_WAIT_ANY, SEM_INDEFINITE_WAIT);
    MuxEventWait all(&first, nullptr, Semaphore::Create, DCMW_WAIT_ALL, 30);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Post();
    });
    unsigned long user = 0;
    EXPECT_EQ(any.Wait(&user), 0u);
    EXPECT_EQ(user, 2u);
    poster.join();
    EXPECT_EQ(all.Wait(&user), ERROR_TIMEOUT);
    a.Post();
    EXPECT_EQ(all.Wait(&user), 0u);
}

// A named list can be opened by other processes, so an unnamed private event in it is refused with
// ERROR_WRONG_TYPE. The refusal does not use up the name, since the next creation under it
// succeeds.
TEST(MuxEventWait, NamedOneOpensAndUnnamedListsMustBeShared) {
    std::string eventName = UniqueName("MuxMember");
    std::string muxName = UniqueName("Mux");
    EventSemaphore shared(eventName.data(), Semaphore::Create, 0, 0);
    EventSemaphore privateEvent(static_cast<char*>(nullptr), Semaphore::Create, 0, 0);
    MuxHelp<EventSemaphore> mixed{&privateEvent, nullptr, 1};
    MuxEventWait refused(&mixed, muxName.data(), Semaphore::Create, DCMW_WAIT_ANY, 0);
    EXPECT_EQ(refused.rc, ERROR_WRONG_TYPE);

    MuxHelp<EventSemaphore> node{&shared, nullptr, 7};
    MuxEventWait created(&node, muxName.data(), Semaphore::Create, DCMW_WAIT_ANY, 0);
    ASSERT_EQ(created.rc, 0u);
    // No list is passed when opening; the user value 7 that Wait reports comes from the list the
    // creator stored.
    MuxEventWait opened(nullptr, muxName.data(), Semaphore::Open, 0, 1000);
    ASSERT_EQ(opened.rc, 0u);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shared.Post();
    });
    unsigned long user = 0;
    EXPECT_EQ(opened.Wait(&user), 0u);
    EXPECT_EQ(user, 7u);
    poster.join();
}

// Reaps a forked child within a time limit and kills it when it overstays,
// so that no child outlives the test.
int ReapChild(pid_t child, int seconds) {
    int status = 0;
    // Polls every 10 ms, so 10 seconds make 1000 rounds. A normal end gives the exit code, death
    // by a signal -1 and an overstay -2; neither negative value can be mistaken for an exit code.
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    // This wait blocks, but the kill has made the end certain, and it collects the child so that
    // no zombie remains.
    waitpid(child, &status, 0);
    return -2;
}

// Another process opens the named event by name and the shared mutex and
// release event by handle; it posts the event once it owns the mutex, and
// the parent finds the mutex owned until it lets the child go.
TEST(SharedSemaphore, AnotherProcessOpensByNameAndByHandle) {
    std::string eventName = UniqueName("CrossProcess");
    EventSemaphore event(eventName.data(), Semaphore::Create, 0, 5000);
    ASSERT_EQ(event.rc, 0u);
    MutexSemaphore mutex(static_cast<char*>(nullptr), Semaphore::Create, DC_SEM_SHARED, 0);
    ASSERT_EQ(mutex.rc, 0u);
    EventSemaphore release(static_cast<char*>(nullptr), Semaphore::Create, DC_SEM_SHARED, 0);
    ASSERT_EQ(release.rc, 0u);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would carry on with the remaining tests in a
    // second process and run destructors for the parent's objects. The codes 10 to 14 tell which
    // step failed.
    if (child == 0) {
        EventSemaphore opened(eventName.data(), Semaphore::Open, 0, 0);
        MutexSemaphore lock(mutex.handle, Semaphore::Open, 0, 5000);
        EventSemaphore go(release.handle, Semaphore::Open, 0, 5000);
        if (opened.rc || lock.rc || go.rc) _exit(10);
        if (lock.Request() != 0) _exit(11);
        if (opened.Post() != 0) _exit(12);
        if (go.Wait() != 0) _exit(13);
        _exit(lock.Release() == 0 ? 0 : 14);
    }
    // The child posts only after it has obtained the mutex, so once this returns the zero-time
    // request below must time out.
    EXPECT_EQ(event.Wait(), 0u);
    EXPECT_EQ(corelib::RequestMutexSem(mutex.handle, 0), ERROR_TIMEOUT);
    release.Post();
    EXPECT_EQ(ReapChild(child, 10), 0);
    EXPECT_EQ(corelib::RequestMutexSem(mutex.handle, 1000), 0u);
    EXPECT_EQ(mutex.Release(), 0u);
}

TEST(SharedSemaphore, AMutexHeldByAProcessThatDiedPassesOn) {
    MutexSemaphore mutex(static_cast<char*>(nullptr), Semaphore::Create, DC_SEM_SHARED, 3000);
    ASSERT_EQ(mutex.rc, 0u);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MutexSemaphore lock(mutex.handle, Semaphore::Open, 0, 1000);
        // _exit skips the destructor of lock, so the process ends while still owning the mutex.
        // Exit code 0 confirms that it really had it, and the parent reaps the child before asking
        // for the mutex itself.
        _exit(lock.rc == 0 && lock.Request() == 0 ? 0 : 1);
    }
    ASSERT_EQ(ReapChild(child, 10), 0);
    EXPECT_EQ(mutex.Request(), ERROR_SEM_OWNER_DIED);
    EXPECT_EQ(mutex.Release(), 0u);
}

}  // namespace
