/*
 * Serves one end of a session pipe to the terminal without waiting for it. Create makes the pipe,
 * TryConnect is tried until the terminal has opened it, and from then on Read and Write use the
 * connection. A byte pipe is read through corelib, a message pipe straight from its descriptor,
 * and both are written with send. Results are byte counts or one of two negative codes, so a
 * caller can tell a pipe with nothing in it from one that has ended.
 */
#include "host/session/pipe_channel.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

#include "corelib/pipes.h"

namespace host {

namespace {

std::unique_ptr<NamedPipe> MakePipe(const char* name, PipeChannel::Kind kind) {
    char* pipeName = const_cast<char*>(name);
    constexpr unsigned long openMode = NP_ACCESS_DUPLEX | NP_NOINHERIT;
    constexpr unsigned long size = 65536;
    if (kind == PipeChannel::Kind::Messages)
        return std::make_unique<NamedDuplexMessagePipe>(
            pipeName, 1, openMode, NP_NOWAIT | NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 1, size, size, 0);
    return std::make_unique<NamedPipe>(pipeName, 1, openMode, NP_NOWAIT | 1, size, size, 0);
}

}  // namespace

// Only the pointer is kept, so the text of name must outlive the channel.
PipeChannel::PipeChannel(const char* name, Kind kind) : name_(name), kind_(kind) {}

PipeChannel::~PipeChannel() = default;

bool PipeChannel::Create(std::string& error) {
    pipe_ = MakePipe(name_, kind_);
    if (pipe_->rc == 0) return true;
    error = std::string("cannot create the pipe ") + name_ + " (error " + std::to_string(pipe_->rc) + ")";
    pipe_.reset();
    return false;
}

bool PipeChannel::TryConnect() {
    if (connected_ || !pipe_) return connected_;
    if (pipe_->Connect() != 0) return false;
    pipe_->SetState(kind_ == Kind::Messages ? NP_NOWAIT | NP_READMODE_MESSAGE : NP_NOWAIT);
    connected_ = true;
    return true;
}

int PipeChannel::ListenDescriptor() const { return connected_ || !pipe_ ? -1 : pipe_->ListenDescriptor(); }

// corelib's handle is one above the descriptor: handle 8 gives descriptor 7.
int PipeChannel::Descriptor() const { return connected_ ? static_cast<int>(pipe_->handle) - 1 : -1; }

ssize_t PipeChannel::Read(char* buffer, std::size_t room) {
    if (!connected_) return Closed;
    if (kind_ == Kind::Messages) return ReadRecord(buffer, room);
    unsigned long rc = pipe_->ReadBuf(buffer, room);
    if (rc == 0 && pipe_->bytesRead > 0) return static_cast<ssize_t>(pipe_->bytesRead);
    // A successful read of 0 bytes counts as nothing there yet, not as the end.
    if (rc == 0 || rc == ERROR_NO_DATA) return WouldBlock;
    return Closed;
}

// Straight from the descriptor: corelib keeps the rest of a long record for
// the next read and takes an empty one for the end, and the host must drop
// either kind of malformed record whole and go on.
ssize_t PipeChannel::ReadRecord(char* buffer, std::size_t room) {
    ssize_t n;
    // With MSG_TRUNC a record of 300 bytes read into room for 100 returns 300, which is how the
    // caller notices that it was cut.
    do n = recv(Descriptor(), buffer, room, MSG_DONTWAIT | MSG_TRUNC);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? WouldBlock : Closed;
    if (n > 0) return n;
    // An empty record and the terminal's end both read as 0 bytes.
    pollfd probe{Descriptor(), POLLRDHUP, 0};
    bool gone = poll(&probe, 1, 0) > 0 && (probe.revents & (POLLRDHUP | POLLHUP | POLLERR));
    return gone ? Closed : 0;
}

ssize_t PipeChannel::Write(const char* buffer, std::size_t length) {
    if (!connected_) return Closed;
    ssize_t n;
    // Without MSG_NOSIGNAL a write to a terminal that has gone would raise SIGPIPE; with it send
    // fails and Closed is returned.
    do n = send(Descriptor(), buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n >= 0) return n;
    return errno == EAGAIN || errno == EWOULDBLOCK ? WouldBlock : Closed;
}

void PipeChannel::Close() {
    pipe_.reset();
    connected_ = false;
}

}  // namespace host
