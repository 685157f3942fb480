/*
 * Implements waiting, posting and owning on a single core, whether it lies in private or shared
 * memory. Each operation takes the core's mutex through CoreLock, tests the fields in a loop and
 * sleeps on the condition variable until a change or the deadline. Time-outs become absolute
 * deadlines once, so repeated wake-ups do not stretch them. Bells use the same core but only count
 * rings, which lets a multiple wait notice posts to many events.
 */
#include "corelib/semaphore_core.h"

#include <cerrno>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace corelib {

void InitCore(SemCore& core, SemKind kind, bool processShared) {
    // All zero means not posted, unowned and without waiters; a creator's setup changes only what
    // differs.
    std::memset(&core, 0, sizeof core);
    core.kind = kind;
    pthread_mutexattr_t mutexAttributes;
    pthread_mutexattr_init(&mutexAttributes);
    pthread_condattr_t condAttributes;
    pthread_condattr_init(&condAttributes);
    // Must be the clock that Deadline::After reads, since timed waits compare an absolute time
    // against it.
    pthread_condattr_setclock(&condAttributes, CLOCK_MONOTONIC);
    if (processShared) {
        pthread_mutexattr_setpshared(&mutexAttributes, PTHREAD_PROCESS_SHARED);
        // With a robust mutex the next locker gets EOWNERDEAD when the holder has died, instead of
        // blocking for good.
        pthread_mutexattr_setrobust(&mutexAttributes, PTHREAD_MUTEX_ROBUST);
        pthread_condattr_setpshared(&condAttributes, PTHREAD_PROCESS_SHARED);
    }
    pthread_mutex_init(&core.lock, &mutexAttributes);
    pthread_cond_init(&core.changed, &condAttributes);
    pthread_mutexattr_destroy(&mutexAttributes);
    pthread_condattr_destroy(&condAttributes);
}

void DestroyCore(SemCore& core) {
    pthread_cond_destroy(&core.changed);
    pthread_mutex_destroy(&core.lock);
}

Deadline Deadline::After(unsigned long milliseconds) {
    Deadline deadline;
    if (milliseconds >= 0xFFFFFFFFUL) return deadline;
    deadline.forever = false;
    clock_gettime(CLOCK_MONOTONIC, &deadline.at);
    deadline.at.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.at.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Carries into the seconds, as a timespec needs tv_nsec below one billion: 1500 ms added to 10
    // s 700000000 ns gives 11 s 1200000000 ns, then 12 s 200000000 ns.
    if (deadline.at.tv_nsec >= 1000000000L) {
        deadline.at.tv_sec += 1;
        deadline.at.tv_nsec -= 1000000000L;
    }
    return deadline;
}

Deadline Deadline::NoLaterThan(unsigned long milliseconds) const {
    Deadline sooner = After(milliseconds);
    if (forever) return sooner;
    bool mineFirst =
        at.tv_sec < sooner.at.tv_sec || (at.tv_sec == sooner.at.tv_sec && at.tv_nsec <= sooner.at.tv_nsec);
    return mineFirst ? *this : sooner;
}

bool Deadline::Passed() const {
    if (forever) return false;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > at.tv_sec || (now.tv_sec == at.tv_sec && now.tv_nsec >= at.tv_nsec);
}

CoreLock::CoreLock(SemCore& core) : core_(core) {
    // Without the consistent call, the unlock would leave the robust mutex permanently unusable.
    if (pthread_mutex_lock(&core_.lock) == EOWNERDEAD) pthread_mutex_consistent(&core_.lock);
}

CoreLock::~CoreLock() { pthread_mutex_unlock(&core_.lock); }

bool CoreLock::WaitChange(const Deadline& deadline) {
    int result = deadline.forever ? pthread_cond_wait(&core_.changed, &core_.lock)
                                  : pthread_cond_timedwait(&core_.changed, &core_.lock, &deadline.at);
    if (result == EOWNERDEAD) pthread_mutex_consistent(&core_.lock);
    // True may also be a spurious wake-up, so callers test their condition again.
    return result != ETIMEDOUT;
}

void CoreLock::Broadcast() { pthread_cond_broadcast(&core_.changed); }

bool OwnerAlive(std::uint64_t owner) {
    auto pid = static_cast<pid_t>(owner >> 32);
    auto tid = static_cast<pid_t>(owner & 0xFFFFFFFFu);
    // Signal 0 delivers nothing and only tests that the thread exists. Errors other than ESRCH,
    // such as a lack of permission, count as alive.
    return syscall(SYS_tgkill, pid, tid, 0) == 0 || errno != ESRCH;
}

std::uint64_t CurrentOwnerId() {
    return (static_cast<std::uint64_t>(getpid()) << 32) | static_cast<std::uint32_t>(syscall(SYS_gettid));
}

}  // namespace corelib

#include "corelib/semaphore.h"

namespace corelib {
namespace {

// Counts a waiter for as long as it waits, also when a cancelled thread
// unwinds out of the wait.
class WaiterCount {
public:
    // Construct it after the CoreLock: it is then destroyed first, and both changes to the count
    // happen under the lock.
    explicit WaiterCount(SemCore& core) : core_(core) { ++core_.waiters; }
    ~WaiterCount() { --core_.waiters; }
    WaiterCount(const WaiterCount&) = delete;
    WaiterCount& operator=(const WaiterCount&) = delete;

private:
    SemCore& core_;
};

}  // namespace

unsigned long PostCore(SemCore& core) {
    CoreLock lock(core);
    if (core.postCount == 0xFFFFFFFFu) return ERROR_TOO_MANY_POSTS;
    bool wasPosted = core.postCount > 0;
    ++core.postCount;
    lock.Broadcast();
    return wasPosted ? ERROR_ALREADY_POSTED : 0;
}

unsigned long ResetCore(SemCore& core, unsigned long* postCount) {
    CoreLock lock(core);
    if (postCount) *postCount = core.postCount;
    if (core.postCount == 0) return ERROR_ALREADY_RESET;
    core.postCount = 0;
    return 0;
}

unsigned long WaitCore(SemCore& core, const Deadline& deadline) {
    CoreLock lock(core);
    WaiterCount waiting(core);
    while (core.postCount == 0) {
        // The count is read again after a time-out, because a post may land just as the deadline
        // passes. The wait does not use up the post, so other waiters get through as well.
        if (!lock.WaitChange(deadline) && core.postCount == 0) return ERROR_TIMEOUT;
    }
    return 0;
}

unsigned long RequestCore(SemCore& core, const Deadline& deadline) {
    std::uint64_t me = CurrentOwnerId();
    CoreLock lock(core);
    if (core.owner == me) {
        if (core.requestCount == 0xFFFFu) return ERROR_TOO_MANY_SEM_REQUESTS;
        ++core.requestCount;
        return 0;
    }
    WaiterCount waiting(core);
    unsigned long result = 0;
    while (core.owner != 0) {
        // Tested before the deadline, so even a request with time-out 0 can take over from a dead
        // owner.
        if (!OwnerAlive(core.owner)) {
            result = ERROR_SEM_OWNER_DIED;
            break;
        }
        if (deadline.Passed()) return ERROR_TIMEOUT;
        // The death of an owner signals nobody, so sleeps are cut to 250 ms to look at the owner
        // again.
        lock.WaitChange(deadline.NoLaterThan(250));
    }
    core.owner = me;
    core.requestCount = 1;
    return result;
}

unsigned long ReleaseCore(SemCore& core) {
    CoreLock lock(core);
    if (core.owner != CurrentOwnerId()) return ERROR_NOT_OWNER;
    // Only the release that matches the first request frees the mutex: after three requests, two
    // releases leave it owned.
    if (--core.requestCount == 0) {
        core.owner = 0;
        lock.Broadcast();
    }
    return 0;
}

bool CoreBusy(SemCore& core) {
    CoreLock lock(core);
    return core.waiters > 0 || core.owner != 0;
}

}  // namespace corelib

namespace corelib {

void RingBell(SemCore& bell) {
    CoreLock lock(bell);
    // Has no upper limit, unlike PostCore; the counter may wrap, since waiters test only whether
    // it differs from the value they saw.
    ++bell.postCount;
    lock.Broadcast();
}

std::uint32_t BellCount(SemCore& bell) {
    CoreLock lock(bell);
    return bell.postCount;
}

bool WaitBell(SemCore& bell, std::uint32_t seen, const Deadline& deadline) {
    CoreLock lock(bell);
    while (bell.postCount == seen) {
        if (!lock.WaitChange(deadline) && bell.postCount == seen) return false;
    }
    return true;
}

}  // namespace corelib
