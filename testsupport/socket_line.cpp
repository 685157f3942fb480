#include "testsupport/socket_line.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

namespace {

// Writes all of it, waiting while the descriptor is full; false once it is gone.
bool WriteAll(int fd, const char* data, ssize_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, static_cast<size_t>(length));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        data += n;
        length -= n;
    }
    return true;
}

}  // namespace

SocketLine::SocketLine(int line) : line_(line) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    ours_ = ends[0];
    peer_ = ends[1];
    stop_ = eventfd(0, EFD_CLOEXEC);
    copier_ = std::thread([this] { Copy(); });
}

SocketLine::~SocketLine() {
    if (copier_.joinable()) {
        const uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
        copier_.join();
    }
    for (int fd : {ours_, peer_, stop_})
        if (fd >= 0) close(fd);
}

void SocketLine::ClosePeerEnd() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
}

void SocketLine::Copy() {
    char buffer[16384];
    for (;;) {
        pollfd fds[3] = {{line_, POLLIN, 0}, {ours_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[2].revents) return;
        for (auto [from, to] : {std::pair{0, 1}, std::pair{1, 0}}) {
            if (!fds[from].revents) continue;
            ssize_t n = read(fds[from].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // A side that is gone (the pseudo-terminal's last slave closed)
            // leaves the other nothing more to hear.
            if (n <= 0 || !WriteAll(fds[to].fd, buffer, n)) return;
        }
    }
}

}  // namespace testsupport
