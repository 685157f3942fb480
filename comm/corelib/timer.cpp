/*
 * Posts event semaphores after a delay or at a steady interval, with one worker thread serving the
 * timers of the whole process. A Timer holds just an id into a shared table: StartTimer adds an
 * entry with a copy of the semaphore's handle, and StopTimer takes it out. The worker sleeps until
 * the earliest deadline, posts, then re-arms or erases the entry. One mutex guards the table, the
 * id counter and the ending flag.
 */
#include "corelib/timer.h"

#include "corelib/semaphore.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process's timer thread: sleeps until the earliest deadline, posts, and
// re-arms the repeating timers.
class TimerService {
public:
    static TimerService& Instance()
    {
        static TimerService service;
        return service;
    }

    unsigned long Add(unsigned long semaphore, unsigned long milliseconds, bool repeat)
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The worker starts with the first timer; its Run blocks on the mutex until this call has
        // stored the entry.
        if (!worker_.joinable())
            worker_ = std::thread([this] { Run(); });
        // Ids begin at 1, which leaves 0 free to mean "not running" in Timer::handle.
        unsigned long id = ++lastId_;
        auto period = std::chrono::milliseconds(milliseconds);
        timers_[id] = Entry{Clock::now() + period, period, semaphore, repeat};
        // The new timer may be due before the one the worker is sleeping for.
        changed_.notify_one();
        return id;
    }

    bool Remove(unsigned long id)
    {
        std::lock_guard<std::mutex> guard(lock_);
        // False when the id is no longer in the table, as after a one-shot timer has fired.
        return timers_.erase(id) != 0;
    }

    ~TimerService()
    {
        {
            // This scope releases the mutex before the join; the worker needs it to wake and see
            // ending_.
            std::lock_guard<std::mutex> guard(lock_);
            ending_ = true;
            changed_.notify_one();
        }
        if (worker_.joinable())
            worker_.join();
    }

private:
    struct Entry {
        Clock::time_point due;
        Clock::duration period;
        unsigned long semaphore;
        bool repeat;
    };

    void Run()
    {
        std::unique_lock<std::mutex> guard(lock_);
        while (!ending_) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (next == timers_.end() || it->second.due < next->second.due)
                    next = it;
            if (next == timers_.end()) {
                changed_.wait(guard);
                continue;
            }
            if (Clock::now() < next->second.due) {
                changed_.wait_until(guard, next->second.due);
                continue;
            }
            unsigned long semaphore = next->second.semaphore;
            if (next->second.repeat) {
                // Counting from the old deadline keeps lateness from adding up: with a period of
                // 100, a tick due at 1000 but served at 1003 is next due at 1100. Served at 1250,
                // it moves to about 1350.
                next->second.due += next->second.period;
                // A tick lost to a stalled process is dropped, not made up in a burst.
                if (next->second.due < Clock::now())
                    next->second.due = Clock::now() + next->second.period;
            } else {
                timers_.erase(next);
            }
            // Posted with the mutex held, so a timer posts no more once Remove has returned.
            corelib::PostEventSem(semaphore);
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<unsigned long, Entry> timers_;
    unsigned long lastId_ = 0;
    bool ending_ = false;
    std::thread worker_;
};

}  // namespace

Timer::Timer(EventSemaphore* sem, unsigned long milliseconds) : semaphore(sem), interval(milliseconds) {}

Timer::~Timer()
{
    if (handle)
        StopTimer();
}

unsigned long Timer::StartTimer(bool repeat)
{
    if (!semaphore)
        return rc = ERROR_TS_SEMHANDLE;
    // A repeating timer with no period would always be due, and the worker would spin without
    // releasing the mutex.
    if (repeat && interval == 0)
        return rc = ERROR_INVALID_PARAMETER;
    if (handle)
        StopTimer();
    handle = TimerService::Instance().Add(semaphore->handle, interval, repeat);
    return rc = 0;
}

unsigned long Timer::StopTimer()
{
    bool wasRunning = handle && TimerService::Instance().Remove(handle);
    handle = 0;
    return rc = wasRunning ? 0 : ERROR_TS_NOTIMER;
}

AsyncTimer::AsyncTimer(EventSemaphore* sem, unsigned long milliseconds) : Timer(sem, milliseconds) {}

unsigned long AsyncTimer::Start()
{
    return StartTimer(true);
}

unsigned long AsyncTimer::Stop()
{
    return StopTimer();
}

SingleEventTimer::SingleEventTimer(EventSemaphore* sem, unsigned long milliseconds) : Timer(sem, milliseconds)
{
    StartTimer(false);
}
