// Timers that post an event semaphore, so that one wait can cover a time-out,
// a tick and a message: AsyncTimer ticks at a fixed interval until stopped,
// SingleEventTimer posts once.
//
// Platform: one timer thread per process, started with the first timer,
// keeps every deadline on the steady clock; ticks follow the first start
// (no drift) and a tick that finds the semaphore still posted just leaves it
// posted. A destroyed timer is stopped. Return codes: 0 success, 87 an
// AsyncTimer of 0 ms, 325 no semaphore, 326 Stop of a timer that is not
// running.
#pragma once

#include "corelib/return_codes.h"

class EventSemaphore;

inline constexpr unsigned long ERROR_TS_SEMHANDLE = 325;
inline constexpr unsigned long ERROR_TS_NOTIMER = 326;

class Timer {
public:
    Timer(EventSemaphore* semaphore, unsigned long milliseconds);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    unsigned long handle = 0;  // 0: no timer running
    EventSemaphore* semaphore;
    unsigned long rc = 0;
    unsigned long interval;

protected:
    ~Timer();
    unsigned long StartTimer(bool repeat);
    unsigned long StopTimer();
};

class AsyncTimer : public Timer {
public:
    AsyncTimer(EventSemaphore* semaphore, unsigned long milliseconds);
    unsigned long Start();
    unsigned long Stop();
};

class SingleEventTimer : public Timer {
public:
    SingleEventTimer(EventSemaphore* semaphore, unsigned long milliseconds);
};
