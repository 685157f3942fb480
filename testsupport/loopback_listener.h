// A TCP listener on loopback and its one accepted connection, as the far
// end of a session's TCP line.
#pragma once

#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "testsupport/loopback_port.h"

// Plays the far end of a TCP connection: the constructor listens, the code under test connects to
// Address(), and Accept must succeed before Send or Receive has a peer to use. Accept and Receive
// give up after ten seconds without an event, and in Receive that limit starts anew with each
// piece. Receive takes no more than count bytes, leaving later ones in the socket, and returns a
// shorter string on time-out or close.
struct Listener {
    int socket = -1, peer = -1;
    unsigned short port = 0;
    Listener() {
        socket = testsupport::ListenOnLoopback(port);
    }
    ~Listener() {
        if (peer >= 0) close(peer);
        if (socket >= 0) close(socket);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    bool Accept() {
        pollfd p{socket, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        peer = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        return peer >= 0;
    }
    bool Send(const std::string& bytes) const {
        return send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    std::string Receive(std::size_t count) const {
        std::string bytes;
        char buffer[65536];
        pollfd p{peer, POLLIN, 0};
        while (bytes.size() < count && poll(&p, 1, 10000) > 0) {
            ssize_t n = recv(peer, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
};
