// Threads bound to an object: the write loops of the emulations, the message
// and mouse threads of the front ends, the transfer workers.
//
// Platform: POSIX threads. The stack is PlatformStackSize(stackSize): the
// request rounded up to whole pages and to at least the process's default
// thread stack (from RLIMIT_STACK, usually 8 MiB; never below 1 MiB or
// PTHREAD_STACK_MIN), because the suite's traditional 8 KiB default is far
// too small for stdio, ncurses, Qt or the REXX interpreter; the memory is only
// reserved, pages are committed as they are touched. SuspendThread parks the
// target in a handler of SIGRTMIN+4 on a futex until ResumeThread; a thread
// suspended while it holds a lock (its own or the C library's, e.g. inside
// malloc) holds it until resumed, as on the original system, and a thread
// that blocks the signal cannot be suspended (309 after two seconds).
// KillThread is pthread_cancel: the thread ends at its next cancellation
// point (a blocking read, a wait, a sleep; a suspended thread is woken to
// reach it), unwinding its stack; a thread that computes without reaching
// one runs on. A MutexSemaphore it held passes on with "owner died".
// Priorities are the thread's own nice value (setpriority on its TID), see
// ChangePR. Return codes: 0, 309 invalid thread (never started, already
// ended, or suspending itself), 87 unknown priority class, 5 access denied (a priority raise needs
// CAP_SYS_NICE), 8 no memory, 164 no more threads, 170 busy (Start of a
// thread that has not been joined, Join of one's own thread).
#pragma once

#include <atomic>
#include <pthread.h>

#include "corelib/return_codes.h"

class Thread;
extern "C" void* ThreadStarter(void* thread);

class Thread {
public:
    static unsigned long DefaultStackSize;
    static void SetDefaultStackSize(unsigned long size);
    // The stack the platform really gets for a requested size.
    static unsigned long PlatformStackSize(unsigned long requested);

    explicit Thread(unsigned long stackSize);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void Run() = 0;

    unsigned long Start();
    unsigned long SuspendThread();
    unsigned long ResumeThread();
    unsigned long KillThread();
    // priorityClass 1 idle, 2 regular, 3 time-critical, 4 foreground server;
    // delta 0..31 raises the priority within the class. The nice values:
    // idle 19..16, regular 0..-3, foreground server -4..-7, time-critical
    // -10..-17 (delta / 8 or delta / 4 steps). Without CAP_SYS_NICE only a
    // lowering succeeds; a refused raise stores 5 and changes nothing.
    unsigned long ChangePR(unsigned long priorityClass, long delta);
    // The same for the calling thread (one that no Thread object runs, as a
    // program's main thread).
    static unsigned long ChangeCallingThreadPR(unsigned long priorityClass, long delta);

    // Waits until the body has returned (or the killed thread has unwound);
    // a suspended thread is resumed first, as it could never end otherwise.
    // Called on the thread itself (an object deleted by its own body, through
    // the destructor's Join) it does not wait: the thread is detached, 170 is
    // returned and ThreadStarter no longer touches the object, so in-body
    // stays set on an object that joined itself without being deleted.
    unsigned long Join();

    unsigned long rc = 0;
    unsigned long tid = 0;  // kernel thread id once running, 0 before
    const unsigned long stackSize;
    std::atomic<bool> started{false};
    std::atomic<bool> suspended{false};
    std::atomic<bool> inBody{false};

protected:
    // No virtual destructor: owners destroy threads through their own type.
    // It joins, so the thread never outlives the object.
    ~Thread();

private:
    friend void* ThreadStarter(void*);
    pthread_t handle_{};
    bool joinable_ = false;
    std::atomic<bool> ended_{false};
    std::atomic<int> parkWord_{0};
};

// Runs a member function of a target object on its own thread. Final, so that
// owners delete it through its own type without a virtual destructor.
template <class Target>
class MemberThread final : public Thread {
public:
    using Body = void (Target::*)();
    MemberThread(Target* target, Body body, unsigned long stackSize = Thread::DefaultStackSize)
        : Thread(stackSize), target_(target), body_(body) {}
    ~MemberThread() { Join(); }
    void Run() override { (target_->*body_)(); }

private:
    Target* target_;
    Body body_;
};
