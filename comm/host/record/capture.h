// One capture of a session into a file, written on a thread of its own: the
// session loop hands each piece to a bounded queue and never waits for the
// disk. While the queue is full the session stops reading the line (as a
// slow terminal holds it back), so nothing is lost; a capture whose queue
// stays full for StallLimit, or whose file fails (a full disk, an I/O
// error), is over: the session hears why and goes on without it. Each
// format takes only what it writes (see capture_writer.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/record/capture_file.h"
#include "host/record/capture_writer.h"

namespace host {

class Capture {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t QueueLimit = 8 << 20;
    static constexpr auto StallLimit = std::chrono::seconds(10);

    // Opens `path` and starts; null with `error` set when the file cannot
    // be written. Raw, text and stamped captures add to a file that is
    // there; a cast needs a file of its own, so one that exists is refused.
    static std::unique_ptr<Capture> Start(const std::string& path, const CaptureSetup& setup, bool recordInput,
                                          std::string& error);
    // Ends as Finish() does.
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The session loop's side.
    void Shown(std::string_view inLineCharset, std::string_view cells);
    void Received(std::string_view bytes);
    void Sent(std::string_view bytes);
    void Resized(unsigned rows, unsigned columns);
    void TransferStarted(const std::string& protocol);
    // False while the queue is full: the line waits.
    bool HasRoom() const;
    // Readable when room has come back or the capture has failed.
    int WakeDescriptor() const { return shared_->wake; }
    void TakeWake();
    // Why the capture is over, once: the file failed, or the queue has been full too long.
    std::optional<std::string> TakeFailure();
    // Writes what waits and the end, and closes the file; the bytes it
    // holds. A capture that stalled is left to its thread, which ends when
    // its write returns; the session does not wait for it.
    std::size_t Finish();

    const std::string& Path() const { return path_; }
    CaptureFormat Format() const { return format_; }

private:
    // What the capture's thread uses: it holds it too, so a thread left in
    // a write that never returns outlives the capture safely.
    struct Shared {
        Shared(int fd, const std::string& path, const CaptureSetup& setup);
        ~Shared();
        CaptureFile file;
        std::unique_ptr<CaptureWriter> writer;
        int wake;
        std::mutex mutex;
        std::condition_variable work;
        std::deque<CaptureItem> queue;
        std::size_t queued = 0;
        bool waitingForRoom = false;
        bool stopping = false;
        bool stalled = false;
        std::optional<std::string> failure;
        std::optional<Clock::time_point> fullSince;
    };

    Capture(int fd, std::string path, const CaptureSetup& setup, bool recordInput);
    void Push(CaptureItem item);
    static void Run(std::shared_ptr<Shared> shared);

    const std::string path_;
    const CaptureFormat format_;
    const bool recordInput_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool failureTaken_ = false;
    bool finished_ = false;
    std::size_t written_ = 0;
};

}  // namespace host
