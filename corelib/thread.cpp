#include "corelib/thread.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "corelib/thread_parking.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

unsigned long Thread::DefaultStackSize = 8192;

namespace {

constexpr unsigned long MinimumStack = 1024UL * 1024UL;

// The stack a thread of this process gets by default (from RLIMIT_STACK,
// usually 8 MiB), which the libraries we call are written for.
unsigned long ProcessDefaultStack() {
    pthread_attr_t attributes;
    size_t size = 0;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return std::max<unsigned long>(size, MinimumStack);
}

// Set when a thread joins itself, which only a body that deletes its own
// object does: ThreadStarter must not write to the object afterwards.
thread_local bool ownObjectGone = false;

bool OnThread(pthread_t thread) { return pthread_equal(pthread_self(), thread); }

// The hand-over between Start and the new thread. The body may delete the
// Thread object as soon as it runs, so Start must be done with the object by
// then: it waits here, on memory the two threads share, and touches the
// object no more once the thread has stored its id.
struct StartGate {
    std::mutex lock;
    std::condition_variable changed;
    bool created = false;
    bool tidStored = false;
};

struct StartArguments {
    Thread* thread;
    std::shared_ptr<StartGate> gate;
};

int NiceFor(unsigned long priorityClass, long delta, bool& valid) {
    delta = std::clamp(delta, 0L, 31L);
    valid = true;
    switch (priorityClass) {
        case 1:
            return 19 - static_cast<int>(delta / 8);
        case 2:
            return 0 - static_cast<int>(delta / 8);
        case 3:
            return -10 - static_cast<int>(delta / 4);
        case 4:
            return -4 - static_cast<int>(delta / 8);
        default:
            valid = false;
            return 0;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// A killed thread unwinds without running the epilogues that clear the
// sanitizer's stack poisoning; the thread's exit then runs on that poisoned
// stack. Clearing the whole stack on the way out keeps the report true.
void RunBody(Thread& thread) {
    try {
        thread.Run();
    } catch (...) {  // the forced unwind of a kill, above all
        pthread_attr_t attributes;
        void* low;
        size_t size;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            if (pthread_attr_getstack(&attributes, &low, &size) == 0)
                __asan_unpoison_memory_region(low, size);
            pthread_attr_destroy(&attributes);
        }
        throw;
    }
}
#else
void RunBody(Thread& thread) { thread.Run(); }
#endif

}  // namespace

void Thread::SetDefaultStackSize(unsigned long size) { DefaultStackSize = size; }

unsigned long Thread::PlatformStackSize(unsigned long requested) {
    unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    unsigned long size =
        std::max({requested, ProcessDefaultStack(), static_cast<unsigned long>(PTHREAD_STACK_MIN)});
    return (size + page - 1) / page * page;
}

Thread::Thread(unsigned long stackSize) : stackSize(stackSize) {}

Thread::~Thread() { Join(); }

extern "C" void* ThreadStarter(void* argument) {
    auto* arguments = static_cast<StartArguments*>(argument);
    Thread* self = arguments->thread;
    std::shared_ptr<StartGate> gate = std::move(arguments->gate);
    delete arguments;
    {
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->changed.wait(hold, [&] { return gate->created; });
        self->tid = static_cast<unsigned long>(syscall(SYS_gettid));
        gate->tidStored = true;
        gate->changed.notify_all();
    }
    gate.reset();
    self->inBody = true;
    RunBody(*self);
    if (!ownObjectGone) {
        self->inBody = false;
        self->ended_ = true;
    }
    return nullptr;
}

unsigned long Thread::Start() {
    if (joinable_) return ERROR_BUSY;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, PlatformStackSize(stackSize));
    ended_ = false;
    joinable_ = true;
    started = true;
    auto gate = std::make_shared<StartGate>();
    auto* arguments = new StartArguments{this, gate};
    int result = pthread_create(&handle_, &attributes, ThreadStarter, arguments);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete arguments;
        joinable_ = false;
        started = false;
        return result == EAGAIN ? ERROR_MAX_THRDS_REACHED : ERROR_NOT_ENOUGH_MEMORY;
    }
    std::unique_lock<std::mutex> hold(gate->lock);
    gate->created = true;
    gate->changed.notify_all();
    gate->changed.wait(hold, [&] { return gate->tidStored; });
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
    started = false;
    suspended = false;
    return rc = 0;
}

namespace {

unsigned long SetNice(pid_t tid, unsigned long priorityClass, long delta) {
    bool valid;
    int nice = NiceFor(priorityClass, delta, valid);
    if (!valid) return ERROR_INVALID_PARAMETER;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return 0;
    return (errno == EACCES || errno == EPERM) ? ERROR_ACCESS_DENIED : ERROR_INVALID_THREADID;
}

}  // namespace

unsigned long Thread::ChangePR(unsigned long priorityClass, long delta) {
    bool valid;
    NiceFor(priorityClass, delta, valid);
    if (!valid) return rc = ERROR_INVALID_PARAMETER;
    if (!started || tid == 0) return rc = ERROR_INVALID_THREADID;
    return rc = SetNice(static_cast<pid_t>(tid), priorityClass, delta);
}

unsigned long Thread::ChangeCallingThreadPR(unsigned long priorityClass, long delta) {
    return SetNice(static_cast<pid_t>(syscall(SYS_gettid)), priorityClass, delta);
}

unsigned long Thread::Join() {
    if (!joinable_) return 0;
    if (OnThread(handle_)) {
        ownObjectGone = true;
        pthread_detach(handle_);
        joinable_ = false;
        return ERROR_BUSY;
    }
    // A parked thread would never end: it is resumed to run to its end.
    if (suspended) ResumeThread();
    pthread_join(handle_, nullptr);
    joinable_ = false;
    return 0;
}
