/*
 * Turns four signals into two flags: they are blocked, gathered by a signalfd, and sorted by Read.
 * quit_ stays set once raised, while TakeChildEnded clears its flag.
 */
#include "host/session/host_signals.h"

#include <csignal>
#include <initializer_list>
#include <sys/signalfd.h>
#include <unistd.h>

namespace host {

namespace {

sigset_t HostSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGCHLD}) sigaddset(&set, s);
    return set;
}

}  // namespace

void BlockHostSignals() {
    sigset_t set = HostSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

HostSignals::HostSignals() {
    // Blocking must come first: a signal left unblocked would take its normal action instead of
    // waiting for the descriptor.
    BlockHostSignals();
    sigset_t set = HostSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

HostSignals::~HostSignals() {
    if (fd_ >= 0) close(fd_);
}

void HostSignals::Read() {
    signalfd_siginfo info;
    // The descriptor does not block, so the loop ends when nothing is left. Pending SIGCHLDs
    // merge, so one may stand for several ended children.
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGCHLD)
            childEnded_ = true;
        else
            quit_ = true;
    }
}

bool HostSignals::TakeChildEnded() {
    bool ended = childEnded_;
    childEnded_ = false;
    return ended;
}

}  // namespace host
