// The line a transfer runs over: one descriptor for both directions, or a
// pair (standard input and output). Reads go through a large buffer with
// poll-based time-outs, writes are collected and sent in whole chunks.
//
// Platform: POSIX descriptors. A terminal (serial device or pseudo-terminal)
// is put into raw 8-bit mode for the transfer and restored afterwards (and
// put back into it when the peer changed it meanwhile: see
// KeepTransferMode); other
// descriptors (sockets, pipes) are used as they are. Both are switched to
// non-blocking for the transfer and restored. Nothing is ever flushed away
// with tcflush: on a pseudo-terminal that would destroy bytes the peer has
// not read yet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <termios.h>
#include <vector>

namespace giomt {

// The monotonic clock in milliseconds that the kit's deadlines are kept on.
inline int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Line {
public:
    static constexpr int Timeout = -1;
    static constexpr int Closed = -2;

    Line(int inFd, int outFd, uint32_t lineSpeed);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Puts the descriptors into transfer mode; false when they are unusable.
    bool Prepare();
    // Puts a terminal back into the transfer's raw mode when someone else
    // changed it. On a pseudo-terminal the program on the other side sets
    // this side's modes when it sets its own (the master's mode calls act
    // on the slave): sz turns on XON/XOFF and break handling there once it
    // has our ZRINIT, which takes the line discipline off its raw path, so
    // that every byte it passes us costs (64 MiB took four times as long
    // as rz, which sets its modes again as a file starts). Called as each
    // file starts.
    void KeepTransferMode();

    // One byte, or Timeout / Closed.
    int Get(int timeoutMs) {
        if (head_ < tail_) return in_[head_++];
        return Fill(timeoutMs) ? in_[head_++] : status_;
    }
    // Gives back the byte that Get just returned: the next Get returns it again.
    void Unget() { --head_; }
    // Waits up to timeoutMs for input; true when some is buffered.
    bool Fill(int timeoutMs);
    // Input waiting, without blocking.
    bool Pending();
    const uint8_t* Data() const { return in_.data() + head_; }
    size_t Available() const { return tail_ - head_; }
    void Consume(size_t n) { head_ += n; }
    // Throws away input until the line has been quiet for quietMs (or
    // limitMs have passed), so a retransmission starts clean.
    void Purge(int quietMs, int limitMs);
    // The same after a cancel, but the last half buffer's worth of what came
    // stays buffered: it may end with what the far end wrote after its
    // sender gave up (a shell's next line), for the caller to have back.
    void DrainKeepingTheEnd(int quietMs, int limitMs);

    void Put(uint8_t byte) {
        Grow(1);
        out_[queued_++] = byte;
    }
    void Put(const void* data, size_t length);
    // Room for an encoder to write into; Commit says how much it used.
    uint8_t* Reserve(size_t length);
    void Commit(size_t used);
    size_t Queued() const { return queued_; }
    // Bytes handed to the line since it was opened.
    uint64_t Written() const { return written_; }
    // What the system still holds of our writes, not yet sent on, as it
    // counts it (a local socket counts its bookkeeping too); -1 when the
    // descriptor cannot tell (a pseudo-terminal holds nothing).
    long Unsent() const;
    // Sends everything collected; false when the line is gone or stuck.
    bool Flush();
    // The cancel sequence (8 CAN, then 8 backspaces), sent at once.
    void SendCancel();

    bool IsClosed() const { return status_ == Closed; }
    // Milliseconds that this many bytes take on the line, at least 1.
    int MsFor(size_t bytes) const;
    uint32_t BytesPerSecond() const;

private:
    int inFd_;
    int outFd_;
    uint32_t lineSpeed_;
    std::vector<uint8_t> in_;
    size_t head_ = 0;
    size_t tail_ = 0;
    int status_ = Timeout;
    // Written without being zeroed first: encoders fill what they reserve.
    std::unique_ptr<uint8_t[]> out_;
    size_t queued_ = 0;
    size_t capacity_ = 0;
    size_t reserved_ = 0;
    uint64_t written_ = 0;
    void Grow(size_t more);

    struct SavedMode {
        int fd = -1;
        bool tty = false;
        termios mode{};  // as it was before the transfer
        termios raw{};   // the transfer's
        int flags = -1;
    };
    SavedMode saved_[2];
    bool Save(SavedMode& saved, int fd);
    void Restore(SavedMode& saved);
};

}  // namespace giomt
