// The state behind one semaphore handle: a mutex, a condition variable and
// the event, mutex or multiple-wait fields. The same layout serves private
// memory and POSIX shared memory (process-shared, robust primitives), so the
// private table and the shared registry share one implementation of waiting.
#pragma once

#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace corelib {

enum class SemKind : std::uint32_t { Event = 1, Mutex = 2, Mux = 3 };

inline constexpr unsigned MaxMuxRecords = 64;  // as many records as a multiple wait may hold

struct MuxRecord {
    std::uint64_t handle;
    std::uint64_t user;
};

struct SemCore {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    SemKind kind;
    std::uint32_t waiters;
    std::uint32_t postCount;     // event: posts since the last reset; bell: ring counter
    std::uint32_t requestCount;  // mutex: nested requests of the owner
    std::uint64_t owner;         // mutex: pid << 32 | tid of the owner, 0 when unowned
    std::uint32_t muxAttributes;
    std::uint32_t muxCount;
    MuxRecord records[MaxMuxRecords];
};

void InitCore(SemCore& core, SemKind kind, bool processShared);
void DestroyCore(SemCore& core);

// A point in time on the monotonic clock; "forever" for the indefinite wait.
struct Deadline {
    bool forever = true;
    timespec at{};
    static Deadline After(unsigned long milliseconds);
    bool Passed() const;
    // This deadline or the one after milliseconds, whichever comes first.
    Deadline NoLaterThan(unsigned long milliseconds) const;
};

// Holds a core's mutex; recovers a robust mutex whose holder died.
class CoreLock {
public:
    explicit CoreLock(SemCore& core);
    ~CoreLock();
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;
    // Waits for a change of the core; false once the deadline has passed.
    bool WaitChange(const Deadline& deadline);
    void Broadcast();

private:
    SemCore& core_;
};

// This thread as a mutex owner: pid << 32 | kernel thread id.
std::uint64_t CurrentOwnerId();
// False once the owner's thread (of this or another process) has ended.
bool OwnerAlive(std::uint64_t owner);

}  // namespace corelib

namespace corelib {

// The operations on one core; results are the semaphore return codes.
unsigned long PostCore(SemCore& core);
unsigned long ResetCore(SemCore& core, unsigned long* postCount);
unsigned long WaitCore(SemCore& core, const Deadline& deadline);
// A mutex whose owner ended while holding it passes to the requester with
// ERROR_SEM_OWNER_DIED; the waiters look for that every quarter second.
unsigned long RequestCore(SemCore& core, const Deadline& deadline);
unsigned long ReleaseCore(SemCore& core);
bool CoreBusy(SemCore& core);  // a thread waits on it, or (mutex) it is owned

// A bell is a core whose post count only ever rises: multiple waits sleep on
// it and every post rings it, so one wait can watch many semaphores.
void RingBell(SemCore& bell);
std::uint32_t BellCount(SemCore& bell);
bool WaitBell(SemCore& bell, std::uint32_t seen, const Deadline& deadline);  // false on time-out

}  // namespace corelib
