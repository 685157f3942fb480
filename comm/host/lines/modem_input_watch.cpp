#include "host/lines/modem_input_watch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

int WakeSignal() { return SIGRTMIN + 5; }

void Ignore(int) {}

// The handler that lets the signal end the thread's wait in the kernel.
void InstallWakeHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = Ignore;
        sigemptyset(&action.sa_mask);
        sigaction(WakeSignal(), &action, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace

ModemInputWatch::ModemInputWatch(int device) : device_(device) {
    int bits = 0;
    // A device without modem lines (a pseudo-terminal) is not watched.
    if (device_ < 0 || ioctl(device_, TIOCMGET, &bits) < 0) return;
    event_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (event_ < 0) return;
    InstallWakeHandler();
    watching_ = true;
    thread_ = std::thread([this] { Run(); });
}

ModemInputWatch::~ModemInputWatch() {
    stop_ = true;
    if (thread_.joinable()) {
        while (watching_) {
            pthread_kill(thread_.native_handle(), WakeSignal());
            usleep(1000);
        }
        thread_.join();
    }
    if (event_ >= 0) close(event_);
}

void ModemInputWatch::Run() {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, WakeSignal());
    pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
    while (!stop_) {
        if (ioctl(device_, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI) < 0) {
            if (errno == EINTR) continue;
            break;  // the device cannot wait for its lines, or it has gone
        }
        std::uint64_t one = 1;
        (void)!write(event_, &one, sizeof one);
    }
    watching_ = false;
}

void ModemInputWatch::Take() {
    std::uint64_t count;
    (void)!read(event_, &count, sizeof count);
}

}  // namespace host
