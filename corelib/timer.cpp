#include "corelib/timer.h"

#include "corelib/semaphore.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The process's timer thread: sleeps until the earliest deadline, posts, and
// re-arms the repeating timers. The service itself is never destroyed, so
// timers that outlive static destruction can still stop; the thread is ended
// and joined at exit. A forked child gets a thread of its own on first use.
class TimerService {
public:
    static TimerService& Instance() {
        static TimerService* service = Create();
        return *service;
    }

    unsigned long Add(unsigned long semaphore, unsigned long milliseconds, bool repeat) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!ending_ && owner_ != getpid()) {
            // A child's copy of the parent's thread object is left alone: it
            // names a thread the child does not have.
            worker_ = new std::thread([this] { Run(); });
            owner_ = getpid();
        }
        unsigned long id = ++lastId_;
        auto period = std::chrono::milliseconds(milliseconds);
        timers_[id] = Entry{Clock::now() + period, period, semaphore, repeat};
        changed_.notify_one();
        return id;
    }

    bool Remove(unsigned long id) {
        std::lock_guard<std::mutex> guard(lock_);
        return timers_.erase(id) != 0;
    }

private:
    struct Entry {
        Clock::time_point due;
        Clock::duration period;
        unsigned long semaphore;
        bool repeat;
    };

    static TimerService* Create() {
        auto* service = new TimerService;
        std::atexit([] { Instance().Shutdown(); });
        // Keep the lock consistent across fork: the child must not inherit
        // it held by the timer thread.
        pthread_atfork([] { Instance().lock_.lock(); }, [] { Instance().lock_.unlock(); },
                       [] { Instance().lock_.unlock(); });
        return service;
    }

    void Shutdown() {
        std::thread* worker;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ending_ = true;
            changed_.notify_one();
            worker = owner_ == getpid() ? worker_ : nullptr;
        }
        if (worker && worker->joinable()) worker->join();
    }

    void Run() {
        std::unique_lock<std::mutex> guard(lock_);
        while (!ending_) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (next == timers_.end() || it->second.due < next->second.due) next = it;
            if (next == timers_.end()) {
                changed_.wait(guard);
                continue;
            }
            if (Clock::now() < next->second.due) {
                // A copy: the entry may be stopped while we sleep.
                const Clock::time_point due = next->second.due;
                changed_.wait_until(guard, due);
                continue;
            }
            unsigned long semaphore = next->second.semaphore;
            if (next->second.repeat) {
                next->second.due += next->second.period;
                // A tick lost to a stalled process is dropped, not made up in a burst.
                if (next->second.due < Clock::now()) next->second.due = Clock::now() + next->second.period;
            } else {
                timers_.erase(next);
            }
            corelib::PostEventSem(semaphore);
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<unsigned long, Entry> timers_;
    unsigned long lastId_ = 0;
    bool ending_ = false;
    pid_t owner_ = 0;  // the process whose thread worker_ is
    std::thread* worker_ = nullptr;
};

}  // namespace

Timer::Timer(EventSemaphore* sem, unsigned long milliseconds) : semaphore(sem), interval(milliseconds) {}

Timer::~Timer() {
    if (handle) StopTimer();
}

unsigned long Timer::StartTimer(bool repeat) {
    if (!semaphore) return rc = ERROR_TS_SEMHANDLE;
    if (repeat && interval == 0) return rc = ERROR_INVALID_PARAMETER;
    if (handle) StopTimer();
    handle = TimerService::Instance().Add(semaphore->handle, interval, repeat);
    return rc = 0;
}

unsigned long Timer::StopTimer() {
    bool wasRunning = handle && TimerService::Instance().Remove(handle);
    handle = 0;
    return rc = wasRunning ? 0 : ERROR_TS_NOTIMER;
}

AsyncTimer::AsyncTimer(EventSemaphore* sem, unsigned long milliseconds) : Timer(sem, milliseconds) {}

unsigned long AsyncTimer::Start() { return StartTimer(true); }

unsigned long AsyncTimer::Stop() { return StopTimer(); }

SingleEventTimer::SingleEventTimer(EventSemaphore* sem, unsigned long milliseconds)
    : Timer(sem, milliseconds) {
    StartTimer(false);
}
