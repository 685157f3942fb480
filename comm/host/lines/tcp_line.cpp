#include "host/lines/tcp_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/lines/host_port.h"

namespace host {

namespace {

constexpr int ConnectTimeoutMs = 20000;

// 0 when connected, else the errno of the failure.
int ConnectOne(int s, const addrinfo* address) {
    if (connect(s, address->ai_addr, address->ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    pollfd p{s, POLLOUT, 0};
    int n;
    do n = poll(&p, 1, ConnectTimeoutMs);
    while (n < 0 && errno == EINTR);
    if (n == 0) return ETIMEDOUT;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
    return err;
}

}  // namespace

std::unique_ptr<TcpLine> TcpLine::Connect(const std::string& host, const std::string& port,
                                          std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses); rc != 0) {
        error = "cannot find host " + host + ": " + gai_strerror(rc);
        return nullptr;
    }
    int lastError = ECONNREFUSED;
    std::unique_ptr<TcpLine> line;
    for (addrinfo* a = addresses; a && !line; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        lastError = ConnectOne(s, a);
        if (lastError == 0) {
            int one = 1;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Urgent data stays in the stream where it was sent. Otherwise
            // the kernel takes the urgent byte out: the IAC of the IAC DM
            // that telnetd sends urgent when an interrupt flushed its output
            // (its DM then showed as a character), or any byte of a raw
            // connection.
            setsockopt(s, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
            line.reset(new TcpLine(s, JoinHostPort(host, port)));
        } else {
            close(s);
        }
    }
    freeaddrinfo(addresses);
    if (!line) error = "cannot connect to " + JoinHostPort(host, port) + ": " + strerror(lastError);
    return line;
}

TcpLine::~TcpLine() { HangUp(); }

ssize_t TcpLine::Failed(int err) {
    if (err == EAGAIN || err == EINTR) return WouldBlock;
    error_ = "the connection to " + address_ + " was lost: " + strerror(err);
    return Closed;
}

ssize_t TcpLine::Read(char* buffer, std::size_t room) {
    ssize_t n = recv(socket_, buffer, room, 0);
    if (n > 0) return n;
    return n == 0 ? Closed : Failed(errno);
}

ssize_t TcpLine::Write(const char* buffer, std::size_t length) {
    ssize_t n = send(socket_, buffer, length, MSG_NOSIGNAL);
    return n >= 0 ? n : Failed(errno);
}

// Urgent data waits while poll says POLLPRI; a read stops short of its
// mark, and SIOCATMARK says when the mark is next.
bool TcpLine::BeforeUrgentMark() const {
    pollfd p{socket_, POLLPRI, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & POLLPRI)) return false;
    int atMark = 0;
    return ioctl(socket_, SIOCATMARK, &atMark) == 0 && atMark == 0;
}

void TcpLine::HangUp() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

}  // namespace host
