// The signals the host acts on, read from a descriptor in its poll loop:
// SIGTERM, SIGHUP and SIGINT ask it to end the session, SIGCHLD tells that a
// child has ended. They are blocked for every thread, so make this before any
// thread starts; SIGPIPE is ignored (a dropped peer shows as a write error).
#pragma once

namespace host {

// Blocks those signals for the calling thread and the threads it starts
// from now on; a program that starts threads before the session calls it first.
void BlockHostSignals();

class HostSignals {
public:
    HostSignals();
    ~HostSignals();
    HostSignals(const HostSignals&) = delete;
    HostSignals& operator=(const HostSignals&) = delete;

    int Descriptor() const { return fd_; }
    // Reads what has arrived.
    void Read();
    bool QuitRequested() const { return quit_; }
    // True once after a SIGCHLD.
    bool TakeChildEnded();

private:
    int fd_ = -1;
    bool quit_ = false;
    bool childEnded_ = false;
};

}  // namespace host
