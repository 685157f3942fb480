/*
 * Bridges a line to one end of a socket pair through a relay, leaving the other end for a program
 * to use.
 */
#include "testsupport/socket_line.h"

#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

SocketLine::SocketLine(int line) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    ours_ = ends[0];
    peer_ = ends[1];
    relay_.emplace(line, ours_, 0.0, 0.0, 0);
}

SocketLine::~SocketLine() {
    // The relay uses ours_, so it goes first.
    relay_.reset();
    ClosePeerEnd();
    if (ours_ >= 0) close(ours_);
}

void SocketLine::ClosePeerEnd() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
}

}  // namespace testsupport
