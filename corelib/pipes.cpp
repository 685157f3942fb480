/*
 * Moves bytes and messages through one connected socket, which a derived class hands over through
 * Adopt. Calls such as ReadBuf and WriteBuf wrap the protected Read and Write and keep the result
 * in rc, with the counts in bytesRead and bytesWritten. A message longer than the reader's buffer
 * is taken whole into pending_, and later reads empty that before they go back to the socket. With
 * a semaphore attached, Adopt and Drop also register the socket with the watcher and remove it.
 */
#include "corelib/pipes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "corelib/pipe_watcher.h"

namespace {

// A socket error that means the peer has gone.
bool Disconnected(int error) { return error == EPIPE || error == ECONNRESET || error == ENOTCONN; }

unsigned long SocketError(int error) {
    if (Disconnected(error)) return PIPE_NOT_CONNECTED_RC;
    // Read may still turn this code into a disconnect once it has checked the peer.
    if (error == EAGAIN || error == EWOULDBLOCK) return ERROR_NO_DATA;
    if (error == EBADF || error == ENOTSOCK) return ERROR_INVALID_HANDLE;
    if (error == EMSGSIZE || error == EFAULT) return ERROR_INVALID_PARAMETER;
    return ERROR_BAD_PIPE;
}

// recv, resumed after EINTR and after the one reset the kernel tells when the
// peer closed with our bytes unread: what the peer wrote before it left is
// still there to read, and the end shows once it has been read.
ssize_t Receive(int fd, void* buffer, std::size_t length, int flags) {
    bool resetTold = false;
    for (;;) {
        const ssize_t got = recv(fd, buffer, length, flags);
        // The first ECONNRESET is retried and a second one is returned, so a lasting reset cannot
        // keep the loop going.
        if (got >= 0 || (errno != EINTR && (errno != ECONNRESET || resetTold))) return got;
        resetTold = resetTold || errno == ECONNRESET;
    }
}

}  // namespace

Pipes::Pipes(unsigned long openMode, unsigned long pipeMode, unsigned long outSize, unsigned long inSize,
             unsigned long timeout)
    : openMode(openMode), pipeMode(pipeMode), outSize(outSize), inSize(inSize), timeout(timeout) {}

Pipes::~Pipes() { Drop(); }

void Pipes::Adopt(int fd) {
    handle = static_cast<unsigned long>(fd) + 1;
    int type = 0;
    // The socket itself tells whether it keeps message boundaries, since a client may have
    // connected with the other type than its own mode asks for.
    socklen_t length = sizeof type;
    message_ = getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET;
    pending_.clear();
    if (eventSemaphore) corelib::PipeWatcher::Get().Attach(*this, fd, eventSemaphore->handle);
}

void Pipes::Drop() {
    int fd = Fd();
    if (fd < 0) return;
    // Detach must come before close, while the number still names this socket; once closed, the
    // number could be given to another file.
    if (eventSemaphore) corelib::PipeWatcher::Get().Detach(fd);
    close(fd);
    handle = 0;
    pending_.clear();
}

void Pipes::SetStateBits(unsigned long state) {
    noWait_ = state & NP_NOWAIT;
    messageRead_ = state & NP_READMODE_MESSAGE;
}

void Pipes::Rearm() const {
    if (eventSemaphore && Fd() >= 0) corelib::PipeWatcher::Get().Rearm(Fd());
}

bool Pipes::PeerGone() const {
    // POLLRDHUP has to be asked for, while the other three flags are reported unasked. The result
    // can be true while data is still unread, which is why Read and GetStatus also look at
    // Waiting.
    pollfd probe{Fd(), POLLRDHUP, 0};
    if (poll(&probe, 1, 0) < 0) return false;
    return probe.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL);
}

unsigned long Pipes::Waiting() const {
    int queued = 0;
    if (ioctl(Fd(), FIONREAD, &queued) != 0) queued = 0;
    // Bytes in pending_ have left the kernel's queue and must be added: 200 there and 50 in the
    // socket make 250.
    return static_cast<unsigned long>(queued) + pending_.size();
}

unsigned long Pipes::ReadMessage(char* buffer, unsigned long length, int flags) {
    // With MSG_TRUNC the peek returns the full length of the next message and leaves it queued, so
    // the size is known before a short recv could cut the message off.
    const ssize_t size = Receive(Fd(), nullptr, 0, flags | MSG_PEEK | MSG_TRUNC);
    // Size 0 is taken as the peer's end; Write sends nothing for length 0, so it makes no empty
    // message that would look the same.
    if (size <= 0) return size == 0 ? PIPE_NOT_CONNECTED_RC : SocketError(errno);
    if (static_cast<unsigned long>(size) <= length) {
        ssize_t got = Receive(Fd(), buffer, length, flags);
        if (got < 0) return SocketError(errno);
        bytesRead = static_cast<unsigned long>(got);
        return 0;
    }
    // For a 300-byte message and a 100-byte buffer, all 300 bytes go to pending_, 100 are copied
    // out and 200 stay. Receiving straight into the buffer would lose those 200.
    pending_.resize(static_cast<size_t>(size));
    ssize_t got = Receive(Fd(), pending_.data(), pending_.size(), flags);
    if (got < 0) {
        pending_.clear();
        return SocketError(errno);
    }
    pending_.resize(static_cast<size_t>(got));
    std::memcpy(buffer, pending_.data(), length);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length));
    bytesRead = length;
    return messageRead_ ? ERROR_MORE_DATA : 0;
}

unsigned long Pipes::Read(char* buffer, unsigned long length, bool wait) {
    bytesRead = 0;
    if (Fd() < 0) return ERROR_INVALID_HANDLE;
    if (length == 0) return 0;
    unsigned long result = 0;
    // The rest of a message goes out alone, not joined with the next one. With 200 bytes left and
    // a buffer of 150, message read mode gives 150 with ERROR_MORE_DATA, then 50 with 0.
    if (!pending_.empty()) {
        bytesRead = std::min<unsigned long>(length, pending_.size());
        std::memcpy(buffer, pending_.data(), bytesRead);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(bytesRead));
        result = messageRead_ && !pending_.empty() ? ERROR_MORE_DATA : 0;
    } else {
        int flags = wait ? 0 : MSG_DONTWAIT;
        if (message_) {
            result = ReadMessage(buffer, length, flags);
        } else {
            const ssize_t got = Receive(Fd(), buffer, length, flags);
            if (got > 0) bytesRead = static_cast<unsigned long>(got);
            result = got > 0 ? 0 : got == 0 ? PIPE_NOT_CONNECTED_RC : SocketError(errno);
        }
    }
    // A no-wait read that found nothing on a pipe whose peer has left.
    if (result == ERROR_NO_DATA && PeerGone() && Waiting() == 0) result = PIPE_NOT_CONNECTED_RC;
    // The watcher's events are one-shot, so without this the semaphore would stay silent after a
    // post.
    Rearm();
    return result;
}

unsigned long Pipes::Write(const char* buffer, unsigned long length) {
    // An ordinary write waits for room as long as it takes; noWait_ has no say here.
    static const std::function<bool()> always = [] { return true; };
    return Write(buffer, length, always);
}

unsigned long Pipes::Write(const char* buffer, unsigned long length,
                           const std::function<bool()>& keepWaiting) {
    bytesWritten = 0;
    if (Fd() < 0) return ERROR_INVALID_HANDLE;
    while (bytesWritten < length) {
        // MSG_DONTWAIT makes a full socket return EAGAIN, so that keepWaiting can decide whether
        // to go on. After a short send the next one starts at bytesWritten.
        ssize_t sent = send(Fd(), buffer + bytesWritten, length - bytesWritten, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!keepWaiting || !keepWaiting()) return ERROR_NO_DATA;
            pollfd room{Fd(), POLLOUT, 0};
            poll(&room, 1, 50);
            continue;
        }
        if (sent < 0) return SocketError(errno);
        bytesWritten += static_cast<unsigned long>(sent);
    }
    // Bytes the kernel took may stay unread when the peer has left, so this can report a
    // disconnect even though bytesWritten equals length.
    return PeerGone() ? PIPE_NOT_CONNECTED_RC : 0;
}

unsigned long Pipes::WriteCharacter(char c) { return rc = Write(&c, 1); }

unsigned long Pipes::WriteBufWhile(const char* buffer, unsigned long length,
                                   const std::function<bool()>& keepWaiting) {
    if (!buffer) return rc = ERROR_INVALID_PARAMETER;
    return rc = Write(buffer, length, keepWaiting);
}

unsigned long Pipes::WriteBuf(char* buffer, unsigned long length) {
    if (!buffer) return rc = ERROR_INVALID_PARAMETER;
    // Length 0 means null-terminated text, measured here; WriteBufWhile takes 0 literally and
    // sends nothing.
    return rc = Write(buffer, length ? length : std::strlen(buffer));
}

char Pipes::ReadCharacter() {
    char c = 0;
    rc = Read(&c, 1, !noWait_);
    // A returned 0 may be a real zero byte or no byte at all; bytesRead tells which.
    return bytesRead ? c : 0;
}

unsigned long Pipes::ReadBuf(char* buffer, unsigned long length) {
    if (!buffer) return rc = ERROR_INVALID_PARAMETER;
    return rc = Read(buffer, length, !noWait_);
}

unsigned long Pipes::GetCharWaitRead() {
    if (Fd() < 0) {
        rc = ERROR_INVALID_HANDLE;
        return 0;
    }
    rc = 0;
    return Waiting();
}

unsigned long Pipes::GetStatus() {
    if (Fd() < 0) {
        rc = ERROR_INVALID_HANDLE;
        return NP_STATE_DISCONNECTED;
    }
    rc = 0;
    return PeerGone() && Waiting() == 0 ? NP_STATE_CLOSING : NP_STATE_CONNECTED;
}

unsigned long Pipes::SetState(unsigned long state) {
    if (Fd() < 0) return rc = ERROR_INVALID_HANDLE;
    SetStateBits(state);
    return rc = 0;
}

unsigned long Pipes::WaitForRead() {
    if (Fd() < 0) return rc = ERROR_INVALID_HANDLE;
    for (;;) {
        int queued = 0;
        if (ioctl(Fd(), SIOCOUTQ, &queued) != 0) return rc = SocketError(errno);
        // A peer that closes also empties the queue without reading it, so the peer is checked
        // before an empty queue counts as success.
        if (PeerGone()) return rc = PIPE_NOT_CONNECTED_RC;
        if (queued == 0) return rc = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

unsigned long Pipes::SetEventSemaphore(EventSemaphore& semaphore, unsigned long key) {
    if (eventSemaphore && Fd() >= 0) corelib::PipeWatcher::Get().Detach(Fd());
    eventSemaphore = &semaphore;
    semKey_ = key;
    // Without an open socket the semaphore is only remembered, and Adopt attaches it later.
    if (Fd() < 0) return rc = 0;
    return rc = corelib::PipeWatcher::Get().Attach(*this, Fd(), semaphore.handle);
}

void Pipes::AppendSemState(_PIPESEMSTATE*& next, _PIPESEMSTATE* end) const {
    auto add = [&](unsigned char status, unsigned long count) {
        // A full list drops further records, which keeps the slot that Describe needs for its end
        // mark.
        if (next == end) return;
        next->fStatus = status;
        next->fFlag = 0;
        next->usKey = static_cast<std::uint16_t>(semKey_);
        // The field has 16 bits, so 70000 waiting bytes are given as 65535 and do not wrap to
        // 4464.
        next->usAvail = static_cast<std::uint16_t>(std::min<unsigned long>(count, 0xFFFF));
        ++next;
    };
    unsigned long waiting = Waiting();
    if (waiting == 0 && PeerGone()) {
        add(NPSS_CLOSE, 0);
        return;
    }
    int bufferSize = 0, queued = 0;
    socklen_t length = sizeof bufferSize;
    getsockopt(Fd(), SOL_SOCKET, SO_SNDBUF, &bufferSize, &length);
    if (ioctl(Fd(), SIOCOUTQ, &queued) != 0) queued = 0;
    // Without the floor at 0, a queue counted larger than the buffer would turn into a huge
    // unsigned number.
    add(NPSS_WSPACE, static_cast<unsigned long>(std::max(bufferSize - queued, 0)));
    if (waiting) add(NPSS_RDATA, waiting);
}

unsigned long Pipes::QuerySemState(_PIPESEMSTATE* records, unsigned long size) {
    if (!eventSemaphore) return rc = ERROR_INVALID_PARAMETER;
    // The list covers the attached pipes that share this semaphore's handle, not just this object.
    return rc = QuerySemState(*eventSemaphore, records, size);
}

unsigned long Pipes::QuerySemState(EventSemaphore& semaphore, _PIPESEMSTATE* records, unsigned long size) {
    return corelib::PipeWatcher::Get().Describe(semaphore.handle, records, size);
}
