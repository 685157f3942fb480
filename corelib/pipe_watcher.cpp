/*
 * Turns socket activity into semaphore posts through one background thread. Attach records a
 * socket with its pipe and semaphore and starts the thread if none runs; Watch posts for the
 * sockets that epoll reports; Detach removes a socket and, with the last one, wakes the thread
 * through an eventfd and joins it. Attach and Detach take life_ before lock_, while the thread
 * takes lock_ alone, so Detach can join it while holding life_.
 */
#include "corelib/pipe_watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace corelib {
namespace {

constexpr std::uint32_t WatchedEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;

}  // namespace

// Never destroyed: pipes may be closed during the process's exit, after any
// static object has gone.
PipeWatcher& PipeWatcher::Get() {
    static PipeWatcher* watcher = new PipeWatcher;
    return *watcher;
}

PipeWatcher::PipeWatcher() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = stop_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, stop_, &event);
}

unsigned long PipeWatcher::Attach(Pipes& pipe, int fd, unsigned long semaphore) {
    if (epoll_ < 0 || stop_ < 0) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard<std::mutex> life(life_);
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto known =
            std::find_if(watched_.begin(), watched_.end(), [fd](const Watched& w) { return w.fd == fd; });
        // A known socket only gets its pipe and semaphore replaced, since adding a registered
        // descriptor to epoll again would fail.
        if (known != watched_.end()) {
            *known = Watched{fd, &pipe, semaphore};
        } else {
            epoll_event event{};
            event.events = WatchedEvents;
            event.data.fd = fd;
            if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) return ERROR_INVALID_HANDLE;
            watched_.push_back(Watched{fd, &pipe, semaphore});
        }
    }
    // Rearming makes epoll look at the socket's present state, so data that came before the
    // attachment is posted too.
    Rearm(fd);
    if (!thread_.joinable()) thread_ = std::thread(&PipeWatcher::Watch, this);
    return 0;
}

void PipeWatcher::Detach(int fd) {
    std::lock_guard<std::mutex> life(life_);
    bool last;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto known =
            std::find_if(watched_.begin(), watched_.end(), [fd](const Watched& w) { return w.fd == fd; });
        if (known == watched_.end()) return;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        watched_.erase(known);
        last = watched_.empty();
    }
    // The join waits until lock_ is released, because the thread needs that lock to reach its stop
    // check.
    if (last && thread_.joinable()) {
        std::uint64_t one = 1;
        if (write(stop_, &one, sizeof one) == sizeof one) thread_.join();
        // The counter must return to zero, or the next thread would find stop_ readable and end at
        // once.
        std::uint64_t drained;
        while (read(stop_, &drained, sizeof drained) == sizeof drained) {}
    }
}

void PipeWatcher::Rearm(int fd) const {
    epoll_event event{};
    event.events = WatchedEvents;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
}

unsigned long PipeWatcher::Describe(unsigned long semaphore, _PIPESEMSTATE* records, unsigned long size) {
    if (!records) return ERROR_INVALID_PARAMETER;
    // A size of 20 gives three whole records, two for states and one for the end mark; the last 2
    // bytes are only zeroed.
    unsigned long count = size / sizeof(_PIPESEMSTATE);
    std::memset(records, 0, size);
    if (count == 0) return ERROR_INVALID_PARAMETER;
    _PIPESEMSTATE* next = records;
    _PIPESEMSTATE* end = records + count - 1;  // the last record stays free for the end of the list
    std::lock_guard<std::mutex> hold(lock_);
    for (const Watched& watched : watched_) {
        if (watched.semaphore != semaphore) continue;
        watched.pipe->AppendSemState(next, end);
        Rearm(watched.fd);
    }
    next->fStatus = NPSS_EOI;
    return 0;
}

void PipeWatcher::Watch() {
    epoll_event events[16];
    for (;;) {
        int ready = epoll_wait(epoll_, events, 16, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return;
        // A socket detached since epoll_wait returned is no longer in watched_ and gets no post.
        std::lock_guard<std::mutex> hold(lock_);
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd == stop_) return;
            for (const Watched& watched : watched_)
                if (watched.fd == events[i].data.fd) PostEventSem(watched.semaphore);
        }
    }
}

}  // namespace corelib
