/*
 * Moves bytes over a pair of descriptors with time limits, reading and writing without blocking
 * and sleeping in poll. Prepare must run before a transfer, as it saves the old modes and sets
 * raw, non-blocking ones; the destructor restores them. Input passes through one buffer whose
 * unread part lies between head_ and tail_, refilled only when empty except while draining. Output
 * gathers in a growing queue until Flush writes it out.
 */
#include "giomt/line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace giomt {

namespace {
constexpr size_t InputBufferSize = 64 * 1024;
// A line without a known speed is taken as fast; time-outs then have their floors.
constexpr uint32_t AssumedBitsPerSecond = 115200;
// A peer that takes nothing for this long (beyond the bytes' own time) is gone.
constexpr int WriteStallMs = 30000;
}  // namespace

Line::Line(int inFd, int outFd, uint32_t lineSpeed)
    : inFd_(inFd), outFd_(outFd), lineSpeed_(lineSpeed), in_(InputBufferSize) {
    Grow(64 * 1024);
}

// Growing may move the buffer, which makes a pointer from Reserve stale.
void Line::Grow(size_t more) {
    if (queued_ + more <= capacity_) return;
    size_t capacity = std::max(capacity_ * 2, queued_ + more);
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
    if (queued_) std::memcpy(bigger.get(), out_.get(), queued_);
    out_ = std::move(bigger);
    capacity_ = capacity;
}

// The second descriptor was saved after the first had been changed. If both lead to the same
// terminal, its saved mode is already raw, so the first must be restored last to bring the
// original back.
Line::~Line() {
    Restore(saved_[1]);
    Restore(saved_[0]);
}

bool Line::Save(SavedMode& saved, int fd) {
    saved.flags = fcntl(fd, F_GETFL);
    if (saved.flags < 0) return false;
    // Set before anything is changed, so the destructor also undoes a Prepare that fails later on.
    saved.fd = fd;
    if (isatty(fd) && tcgetattr(fd, &saved.mode) == 0) {
        saved.raw = saved.mode;
        cfmakeraw(&saved.raw);
        saved.raw.c_cflag |= CLOCAL | CREAD;
        saved.raw.c_cc[VMIN] = 1;
        saved.raw.c_cc[VTIME] = 0;
        saved.tty = tcsetattr(fd, TCSANOW, &saved.raw) == 0;
    }
    return fcntl(fd, F_SETFL, saved.flags | O_NONBLOCK) == 0;
}

void Line::Restore(SavedMode& saved) {
    if (saved.fd < 0) return;
    // TCSANOW: waiting for the output to drain blocks for good (on a
    // pseudo-terminal even spinning in the kernel) when the peer has stopped
    // reading; bytes already queued keep their way out either way.
    if (saved.tty) tcsetattr(saved.fd, TCSANOW, &saved.mode);
    fcntl(saved.fd, F_SETFL, saved.flags);
    saved.fd = -1;
}

void Line::KeepTransferMode() {
    for (const SavedMode& saved : saved_) {
        termios now{};
        if (!saved.tty || tcgetattr(saved.fd, &now) != 0) continue;
        const termios& raw = saved.raw;
        if (now.c_iflag != raw.c_iflag || now.c_oflag != raw.c_oflag || now.c_cflag != raw.c_cflag ||
            now.c_lflag != raw.c_lflag || now.c_cc[VMIN] != raw.c_cc[VMIN] ||
            now.c_cc[VTIME] != raw.c_cc[VTIME])
            tcsetattr(saved.fd, TCSANOW, &raw);
    }
}

bool Line::Prepare() {
    if (!Save(saved_[0], inFd_)) return false;
    return outFd_ == inFd_ || Save(saved_[1], outFd_);
}

bool Line::Fill(int timeoutMs) {
    if (head_ < tail_) return true;
    if (status_ == Closed) return false;
    head_ = tail_ = 0;
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        ssize_t got = read(inFd_, in_.data(), in_.size());
        if (got > 0) {
            tail_ = static_cast<size_t>(got);
            return true;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            status_ = Closed;  // end of file, or EIO once a pty's other side is gone
            return false;
        }
        // The read comes before this check, so a timeout of 0 still tries once, and bytes arriving
        // as poll runs out are still taken.
        int64_t left = deadline - NowMs();
        if (left <= 0) {
            status_ = Timeout;
            return false;
        }
        pollfd p{inFd_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            status_ = Closed;
            return false;
        }
    }
}

bool Line::Pending() { return Fill(0); }

void Line::Purge(int quietMs, int limitMs) {
    int64_t end = NowMs() + limitMs;
    head_ = tail_ = 0;
    while (NowMs() < end && Fill(quietMs)) head_ = tail_ = 0;
}

void Line::DrainKeepingTheEnd(int quietMs, int limitMs) {
    const size_t keep = in_.size() / 2;
    int64_t end = NowMs() + limitMs;
    for (;;) {
        // With the 64K buffer, keep is 32768: of 40000 unread bytes the oldest 7232 are dropped.
        // At least half the buffer is then free, so a read of 0 means end of file and not a lack
        // of room.
        if (tail_ - head_ > keep) head_ = tail_ - keep;
        std::memmove(in_.data(), in_.data() + head_, tail_ - head_);
        tail_ -= head_;
        head_ = 0;
        int64_t left = std::min<int64_t>(quietMs, end - NowMs());
        if (left <= 0) return;
        pollfd p{inFd_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        ssize_t got = read(inFd_, in_.data() + tail_, in_.size() - tail_);
        if (got > 0) {
            tail_ += static_cast<size_t>(got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            status_ = Closed;
            return;
        }
    }
}

void Line::Put(const void* data, size_t length) {
    Grow(length);
    std::memcpy(out_.get() + queued_, data, length);
    queued_ += length;
}

// The caller writes straight into the queue and then calls Commit with the length used. A Put in
// between would land on the same bytes, since queued_ moves only at Commit.
uint8_t* Line::Reserve(size_t length) {
    Grow(length);
    reserved_ = queued_;
    return out_.get() + reserved_;
}

void Line::Commit(size_t used) { queued_ = reserved_ + used; }

bool Line::Flush() {
    size_t done = 0;
    // The time the bytes need at the line's speed is added, so a slow line is not taken for a
    // stalled one.
    int64_t deadline = NowMs() + WriteStallMs + MsFor(queued_);
    while (done < queued_) {
        ssize_t put = write(outFd_, out_.get() + done, queued_ - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) break;
        int64_t left = deadline - NowMs();
        if (left <= 0) break;
        pollfd p{outFd_, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
    }
    bool complete = done == queued_;
    written_ += done;
    // What could not be written is dropped, not kept for another try.
    queued_ = 0;
    return complete;
}

long Line::Unsent() const {
    int unsent = 0;
    // A TCP socket's whole queue holds what is sent and not yet acknowledged
    // too: that is a round trip of the line, which must stay in flight.
    if (ioctl(outFd_, SIOCOUTQNSD, &unsent) == 0) return unsent;
    return ioctl(outFd_, TIOCOUTQ, &unsent) == 0 ? unsent : -1;
}

void Line::SendCancel() {
    static const uint8_t cancel[] = {24, 24, 24, 24, 24, 24, 24, 24, 8, 8, 8, 8, 8, 8, 8, 8};
    queued_ = 0;
    Put(cancel, sizeof cancel);
    Flush();
}

// Ten bits a byte covers the start and stop bits; the added 1 keeps MsFor from dividing by zero.
uint32_t Line::BytesPerSecond() const { return (lineSpeed_ ? lineSpeed_ : AssumedBitsPerSecond) / 10 + 1; }

// At 9600 bits per second 1029 bytes take 1029000 / 961 = 1070, plus 1, so 1071 ms. The cap is ten
// minutes.
int Line::MsFor(size_t bytes) const {
    uint64_t ms = static_cast<uint64_t>(bytes) * 1000 / BytesPerSecond();
    return ms > 600000 ? 600000 : static_cast<int>(ms) + 1;
}

}  // namespace giomt
