// The one thread per process that posts the event semaphores attached to
// pipes: it sleeps in epoll on every attached socket and posts a pipe's
// semaphore when data arrives or the peer closes. Each socket is one-shot:
// after a post it stays quiet until its reader reads or queries the state,
// so unread data never makes the thread spin, and data still waiting after a
// read or a query posts again at once. The thread runs while any pipe is
// attached and ends with the last one.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "corelib/pipes.h"

namespace corelib {

class PipeWatcher {
public:
    static PipeWatcher& Get();

    unsigned long Attach(Pipes& pipe, int fd, unsigned long semaphore);
    void Detach(int fd);
    void Rearm(int fd) const;
    unsigned long Describe(unsigned long semaphore, _PIPESEMSTATE* records, unsigned long size);

private:
    PipeWatcher();
    void Watch();
    struct Watched {
        int fd;
        Pipes* pipe;
        unsigned long semaphore;
    };
    std::mutex life_;  // serialises starting and stopping the thread
    std::mutex lock_;  // guards watched_
    std::vector<Watched> watched_;
    int epoll_ = -1;
    int stop_ = -1;
    std::thread thread_;
};

}  // namespace corelib
