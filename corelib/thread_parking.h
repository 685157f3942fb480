// Parking a thread for SuspendThread: a real-time signal whose handler sleeps
// on a futex word until ResumeThread clears it. Only the handler and the futex
// calls run in signal context; both are async-signal-safe.
#pragma once

#include <atomic>
#include <pthread.h>

namespace corelib {

enum ParkState : int { Running = 0, ParkRequested = 1, Parked = 2 };

// Asks the thread to park on the word; 0 or the pthread error.
int RequestPark(pthread_t thread, std::atomic<int>& word);
// Waits until the thread has parked; false when gone is seen first or the
// thread has not parked within two seconds.
bool WaitParked(std::atomic<int>& word, const std::atomic<bool>& gone);
void Unpark(std::atomic<int>& word);
int SuspendSignal();

}  // namespace corelib
