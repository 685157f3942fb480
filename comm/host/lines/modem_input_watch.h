// Watches a serial device's modem inputs (CTS, DSR, DCD, RI) for changes
// with TIOCMIWAIT on a thread of its own, which sleeps in the kernel until one
// changes, and tells the session loop through an eventfd. A device that
// cannot wait for them (a pseudo-terminal) ends the watch at once; then
// Descriptor() is -1 and nothing is watched. The thread is woken for its end
// by a signal of its own (SIGRTMIN+5, taken by no other part).
#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

namespace host {

class ModemInputWatch {
public:
    explicit ModemInputWatch(int device);
    ~ModemInputWatch();
    ModemInputWatch(const ModemInputWatch&) = delete;
    ModemInputWatch& operator=(const ModemInputWatch&) = delete;

    // Readable after a change; -1 when the device cannot be watched.
    int Descriptor() const { return watching_ ? event_ : -1; }
    void Take();

private:
    void Run();

    int device_;
    int event_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> watching_{false};
    std::thread thread_;
};

}  // namespace host
