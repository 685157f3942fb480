// An lrzsz peer's end of a test line, on a socket instead of the
// pseudo-terminal itself. lrzsz's programs leave with tcflush(TCIOFLUSH) on
// their line, which on a pseudo-terminal can drop their last words (rx's
// final ACK) before the other side has read them; a socket has no queue to
// flush. A clean NoisyRelay carries the bytes between the socket and the
// line until destroyed.
#pragma once

#include <optional>

#include "testsupport/noisy_relay.h"

namespace testsupport {

class SocketLine {
public:
    explicit SocketLine(int line);
    ~SocketLine();
    SocketLine(const SocketLine&) = delete;
    SocketLine& operator=(const SocketLine&) = delete;

    // The descriptor to hand the peer (ChildOptions::lineFd); -1 when the
    // socket could not be made.
    int PeerEnd() const { return peer_; }
    // Once the peer has it: the copy then ends when the peer does.
    void ClosePeerEnd();

private:
    int ours_ = -1;
    int peer_ = -1;
    std::optional<NoisyRelay> relay_;
};

}  // namespace testsupport
