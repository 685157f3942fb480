/*
 * Two threads share the object: the session reads one end of the socket pair and handles keys,
 * while the player waits for each piece's time and writes to the other end. The mutex guards the
 * begun, paused and ending flags, and the condition variable wakes the player when one changes.
 * Nothing plays until Begin(); after that the player ends by itself at the end of the file or is
 * made to end by Stop().
 */
#include "host/record/replay_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

// The bytes due at once go out together, up to this many.
constexpr std::size_t LargestWrite = 1 << 16;

}  // namespace

std::unique_ptr<ReplayLine> ReplayLine::Open(std::unique_ptr<ReplayFile> file, double speed, std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("cannot start the replay: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<ReplayLine>(new ReplayLine(std::move(file), speed, ends[0], ends[1]));
}

ReplayLine::ReplayLine(std::unique_ptr<ReplayFile> file, double speed, int sessionEnd, int playerEnd)
    : file_(std::move(file)), speed_(speed), sessionEnd_(sessionEnd), playerEnd_(playerEnd) {
    player_ = std::thread([this] { Play(); });
}

ReplayLine::~ReplayLine() {
    // The order matters: stopping frees a player that waits or is held in a write, and the join
    // must be over before its descriptor is closed.
    HangUp();
    if (player_.joinable()) player_.join();
    if (sessionEnd_ >= 0) close(sessionEnd_);
    if (playerEnd_ >= 0) close(playerEnd_);
}

void ReplayLine::Begin() {
    {
        std::lock_guard lock(mutex_);
        begun_ = true;
    }
    changed_.notify_all();
}

std::optional<std::string> ReplayLine::TakeNotice() {
    std::optional<std::string> notice;
    notice.swap(notice_);
    return notice;
}

ssize_t ReplayLine::Read(char* buffer, std::size_t room) {
    const ssize_t n = recv(sessionEnd_, buffer, room, MSG_DONTWAIT);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return WouldBlock;
    return Closed;
}

ssize_t ReplayLine::Write(const char* buffer, std::size_t length) {
    const std::string_view keys(buffer, length);
    // One escape character drops the whole write, plain keys beside it included, though it is
    // still reported as written.
    if (keys.find('\x1b') == std::string_view::npos) {
        for (char key : keys) {
            if (key == ' ')
                TogglePause();
            else if (key == 'q' || key == 'Q')
                Stop();
        }
    }
    return static_cast<ssize_t>(length);
}

void ReplayLine::HangUp() { Stop(); }

void ReplayLine::TogglePause() {
    bool paused;
    {
        std::lock_guard lock(mutex_);
        paused = paused_ = !paused_;
    }
    changed_.notify_all();
    notice_ = paused ? "Replay paused: Space goes on, q stops" : "Replay goes on: Space pauses, q stops";
}

void ReplayLine::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (ending_) return;
        ending_ = true;
    }
    stopped_ = true;
    changed_.notify_all();
    // A player held in a write to a terminal that does not read gets out of it.
    shutdown(playerEnd_, SHUT_RDWR);
}

bool ReplayLine::WaitUntil(double seconds) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return begun_ || ending_; });
    // The clock starts at the first wait that gets past Begin(), not when the thread starts; the
    // zero time point marks it as not yet set.
    if (playStart_ == Clock::time_point{}) playStart_ = Clock::now();
    for (;;) {
        if (ending_) return false;
        if (paused_) {
            const Clock::time_point pausedAt = Clock::now();
            changed_.wait(lock, [this] { return !paused_ || ending_; });
            // Time spent paused pushes back every later due time; the loop then computes it anew.
            pausedFor_ += Clock::now() - pausedAt;
            continue;
        }
        if (speed_ == 0) return true;
        // At speed 2 with 3 seconds of pause, a piece at 10 is due 10 / 2 + 3 = 8 seconds after
        // the start. The cap keeps a very small speed from overflowing the clock's duration.
        const auto due = playStart_ + pausedFor_ +
                         std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(std::min(seconds / speed_, ReplayFile::LatestTime)));
        if (Clock::now() >= due) return true;
        changed_.wait_until(lock, due);
    }
}

void ReplayLine::Play() {
    const std::size_t count = file_->Pieces();
    std::size_t next = 0;
    while (next < count) {
        ReplayFile::Event piece = file_->Piece(next++);
        if (!WaitUntil(piece.seconds)) break;
        // What is due by now goes with it.
        std::string out = std::move(piece.text);
        while (next < count && out.size() < LargestWrite) {
            ReplayFile::Event more = file_->Piece(next);
            // Only pieces with the same time as the first are joined, unless the speed is 0, when
            // all are due.
            if (speed_ != 0 && more.seconds > piece.seconds) break;
            out += more.text;
            ++next;
        }
        std::size_t at = 0;
        while (at < out.size()) {
            // MSG_NOSIGNAL turns a closed end into an error here instead of a SIGPIPE, which by
            // default would kill the process.
            const ssize_t n = send(playerEnd_, out.data() + at, out.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    // The end of the file: the session reads the line's close.
    shutdown(playerEnd_, SHUT_WR);
}

}  // namespace host
