/*
 * Runs an object's Run method on a POSIX thread and lets other threads park, resume, cancel,
 * reprioritise and join it. Start creates the thread and returns only once ThreadStarter has
 * published the kernel thread id, so ChangePR can use tid straight afterwards. Join reclaims the
 * thread, and the destructor calls it. Start and Join just return their result, while the other
 * control calls also leave it in rc.
 */
#include "corelib/thread.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "corelib/thread_parking.h"

unsigned long Thread::DefaultStackSize = 8192;

namespace {

constexpr unsigned long MinimumStack = 1024UL * 1024UL;

// Set when a thread joins itself, which only a body that deletes its own
// object does: ThreadStarter must not write to the object afterwards.
thread_local bool ownObjectGone = false;

bool OnThread(pthread_t thread) { return pthread_equal(pthread_self(), thread); }

// A lower nice value means more priority, so the delta is subtracted, in whole steps. Class 1
// spans 19 to 16, class 2 spans 0 to -3, class 4 spans -4 to -7 and class 3 spans -10 to -17, so
// the bands never overlap.
int NiceFor(unsigned long priorityClass, long delta, bool& valid) {
    delta = std::clamp(delta, 0L, 31L);
    valid = true;
    switch (priorityClass) {
    case 1: return 19 - static_cast<int>(delta / 8);
    case 2: return 0 - static_cast<int>(delta / 8);
    case 3: return -10 - static_cast<int>(delta / 4);
    case 4: return -4 - static_cast<int>(delta / 8);
    default: valid = false; return 0;
    }
}

}  // namespace

void Thread::SetDefaultStackSize(unsigned long size) { DefaultStackSize = size; }

unsigned long Thread::PlatformStackSize(unsigned long requested) {
    unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    unsigned long size = std::max({requested, MinimumStack, static_cast<unsigned long>(PTHREAD_STACK_MIN)});
    // Rounds up to a whole page: with 4096-byte pages, 1048577 becomes 1052672.
    return (size + page - 1) / page * page;
}

Thread::Thread(unsigned long stackSize) : stackSize(stackSize) {}

Thread::~Thread() { Join(); }

extern "C" void* ThreadStarter(void* argument) {
    auto* self = static_cast<Thread*>(argument);
    self->tid = static_cast<unsigned long>(syscall(SYS_gettid));
    // Stored after tid, so that Start, once woken by the flag, finds tid filled in.
    self->tidKnown_.store(true);
    self->tidKnown_.notify_all();
    self->inBody = true;
    self->Run();
    if (!ownObjectGone) {
        self->inBody = false;
        self->ended_ = true;
    }
    return nullptr;
}

unsigned long Thread::Start() {
    // A finished or killed thread still counts as joinable, so a restart needs a Join first.
    if (joinable_) return ERROR_BUSY;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, PlatformStackSize(stackSize));
    // Both flags are reset before the thread exists; a later reset could wipe out what the new
    // thread has set and leave the wait below hanging.
    tidKnown_ = false;
    ended_ = false;
    int result = pthread_create(&handle_, &attributes, ThreadStarter, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) return result == EAGAIN ? ERROR_MAX_THRDS_REACHED : ERROR_NOT_ENOUGH_MEMORY;
    joinable_ = true;
    tidKnown_.wait(false);
    started = true;
    return 0;
}

unsigned long Thread::SuspendThread() {
    if (!started || suspended) return rc;
    if (ended_ || OnThread(handle_)) return rc = ERROR_INVALID_THREADID;
    if (corelib::RequestPark(handle_, parkWord_) != 0 || !corelib::WaitParked(parkWord_, ended_))
        return rc = ERROR_INVALID_THREADID;
    suspended = true;
    return rc = 0;
}

unsigned long Thread::ResumeThread() {
    if (!suspended) return rc;
    corelib::Unpark(parkWord_);
    suspended = false;
    return rc = 0;
}

unsigned long Thread::KillThread() {
    if (!started) return rc;
    if (ended_) return rc = ERROR_INVALID_THREADID;
    if (pthread_cancel(handle_) != 0) return rc = ERROR_INVALID_THREADID;
    // A parked thread must run again to reach the cancellation.
    if (suspended) corelib::Unpark(parkWord_);
    // joinable_ stays set, because a cancelled thread must still be reclaimed by Join.
    started = false;
    suspended = false;
    return rc = 0;
}

unsigned long Thread::ChangePR(unsigned long priorityClass, long delta) {
    bool valid;
    int nice = NiceFor(priorityClass, delta, valid);
    if (!valid) return rc = ERROR_INVALID_PARAMETER;
    if (!started || tid == 0) return rc = ERROR_INVALID_THREADID;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return rc = 0;
    return rc = (errno == EACCES || errno == EPERM) ? ERROR_ACCESS_DENIED : ERROR_INVALID_THREADID;
}

unsigned long Thread::Join() {
    if (!joinable_) return 0;
    // A thread cannot wait for its own end, so it detaches itself instead. The thread-local flag
    // is read by ThreadStarter on this same thread once Run returns.
    if (OnThread(handle_)) {
        ownObjectGone = true;
        pthread_detach(handle_);
        joinable_ = false;
        return ERROR_BUSY;
    }
    pthread_join(handle_, nullptr);
    joinable_ = false;
    return 0;
}
