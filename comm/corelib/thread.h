// Threads bound to an object: the write loops of the emulations, the message
// and mouse threads of the front ends, the transfer workers.
//
// Platform: POSIX threads. The stack size is rounded up to what the platform
// needs (PTHREAD_STACK_MIN and page size), so the suite's traditional 8 KiB
// default still gives a working thread. Suspend and resume park the target
// thread in a signal handler on a semaphore; KillThread cancels it. Priorities
// are the thread's own nice value (setpriority on its TID): the class picks a
// band and the delta moves within it (see ChangePR).
#pragma once

#include <atomic>
#include <pthread.h>

class Thread;
extern "C" void* ThreadStarter(void* thread);

class Thread {
public:
    static unsigned long DefaultStackSize;
    static void SetDefaultStackSize(unsigned long size);

    explicit Thread(unsigned long stackSize);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void Run() = 0;

    unsigned long Start();
    unsigned long SuspendThread();
    unsigned long ResumeThread();
    unsigned long KillThread();
    // priorityClass 1 idle, 2 regular, 3 time-critical, 4 foreground server;
    // delta 0..31 raises the priority within the class.
    unsigned long ChangePR(unsigned long priorityClass, long delta);

    // Waits until the body has returned (or the thread was killed).
    unsigned long Join();

    unsigned long rc = 0;
    unsigned long tid = 0;  // kernel thread id once running, 0 before
    const unsigned long stackSize;
    std::atomic<bool> started{false};
    std::atomic<bool> suspended{false};
    std::atomic<bool> inBody{false};

protected:
    // No virtual destructor: owners destroy threads through their own type.
    ~Thread();

private:
    friend void* ThreadStarter(void*);
    pthread_t handle_{};
    bool joinable_ = false;
};

// Runs a member function of a target object on its own thread.
template <class Target>
class MemberThread : public Thread {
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
