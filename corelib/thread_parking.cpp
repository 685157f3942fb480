/*
 * Parks a thread by a queued signal whose handler sleeps on a futex word, and that word carries
 * the whole handshake. RequestPark stores ParkRequested and sends the word's address, the handler
 * swaps it to Parked and wakes WaitParked, and Unpark stores Running to let the handler return.
 * The word must outlive a queued signal, since the handler dereferences it.
 */
#include "corelib/thread_parking.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace corelib {
namespace {

int* Raw(std::atomic<int>& word) { return reinterpret_cast<int*>(&word); }

// Zero nanoseconds means no time limit; other values must stay below one second, as they go into
// tv_nsec alone. A wait may end early, so callers test the word again.
void FutexWait(std::atomic<int>& word, int expected, long nanoseconds) {
    timespec limit{0, nanoseconds};
    syscall(SYS_futex, Raw(word), FUTEX_WAIT_PRIVATE, expected, nanoseconds ? &limit : nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int>& word) {
    syscall(SYS_futex, Raw(word), FUTEX_WAKE_PRIVATE, 0x7FFFFFFF, nullptr, nullptr, 0);
}

void ParkHandler(int, siginfo_t* info, void*) {
    // Only our own queued requests carry a word; a stray signal is ignored.
    if (info->si_code != SI_QUEUE || info->si_pid != getpid() || !info->si_value.sival_ptr) return;
    int savedErrno = errno;
    auto& word = *static_cast<std::atomic<int>*>(info->si_value.sival_ptr);
    int expected = ParkRequested;
    if (word.compare_exchange_strong(expected, Parked)) {
        FutexWake(word);
        while (word.load() == Parked) FutexWait(word, Parked, 0);
    }
    errno = savedErrno;
}

void InstallHandler() {
    struct sigaction action {};
    action.sa_sigaction = ParkHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SuspendSignal(), &action, nullptr);
}

}  // namespace

int SuspendSignal() { return SIGRTMIN + 4; }

int RequestPark(pthread_t thread, std::atomic<int>& word) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    // Set before the signal goes out: a handler that finds any other state returns without
    // parking.
    word.store(ParkRequested);
    sigval value;
    value.sival_ptr = &word;
    int result = pthread_sigqueue(thread, SuspendSignal(), value);
    if (result != 0) word.store(Running);
    return result;
}

bool WaitParked(std::atomic<int>& word, const std::atomic<bool>& gone) {
    // A thread that blocks the signal, or ends first, never parks: the
    // request is withdrawn, so a late delivery finds nothing to do.
    for (int slice = 0; word.load() == ParkRequested; ++slice) {
        if (gone.load() || slice == 200) {
            int expected = ParkRequested;
            // If this swap fails, the handler has parked just now, and the loop ends with true.
            if (word.compare_exchange_strong(expected, Running)) return false;
        }
        FutexWait(word, ParkRequested, 10 * 1000 * 1000);
    }
    return word.load() == Parked;
}

void Unpark(std::atomic<int>& word) {
    word.store(Running);
    FutexWake(word);
}

}  // namespace corelib
