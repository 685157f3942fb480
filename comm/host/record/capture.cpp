/*
 * Feeds a capture's file from a thread of its own. The session's calls filter by format and push
 * items stamped with their time; Run swaps out the whole queue, writes it without the lock, then
 * settles byte count, failure and wake-up under it. HasRoom and the eventfd carry the
 * back-pressure between the two sides. The queue, counters and flags in Shared are guarded by its
 * mutex, while the writer belongs to the thread until Finish has joined it.
 */
#include "host/record/capture.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "corelib/open_regular_file.h"

namespace host {

std::unique_ptr<Capture> Capture::Start(const std::string& path, const CaptureSetup& setup, bool recordInput,
                                        std::string& error) {
    const bool cast = setup.format == CaptureFormat::Cast;
    std::string why;
    int fd = corelib::OpenRegularFile(path, O_WRONLY | O_CREAT | (cast ? O_EXCL : O_APPEND), 0600, why);
    if (fd < 0) {
        error = "cannot capture to " + path + ": " + (cast && errno == EEXIST ? "it exists (a cast needs a new file)" : why);
        return nullptr;
    }
    return std::unique_ptr<Capture>(new Capture(fd, path, setup, recordInput));
}

Capture::Shared::Shared(int fd, const std::string& path, const CaptureSetup& setup)
    : file(fd, path), wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    writer = MakeCaptureWriter(setup, file);
}

// Runs when the last holder lets go, which after a stall may be the detached thread.
Capture::Shared::~Shared() {
    writer.reset();
    if (wake >= 0) close(wake);
}

Capture::Capture(int fd, std::string path, const CaptureSetup& setup, bool recordInput)
    : path_(std::move(path)),
      format_(setup.format),
      recordInput_(recordInput),
      shared_(std::make_shared<Shared>(fd, path_, setup)) {
    // Run gets its own shared_ptr and no pointer to the Capture, so it can outlive it.
    thread_ = std::thread(Run, shared_);
}

Capture::~Capture() { Finish(); }

void Capture::Shown(std::string_view inLineCharset, std::string_view cells) {
    switch (format_) {
        case CaptureFormat::Raw:
            return;
        case CaptureFormat::Cast:
            return Push({CaptureItem::Kind::Shown, Clock::now(), std::string(inLineCharset)});
        case CaptureFormat::Text:
        case CaptureFormat::Stamped:
            return Push({CaptureItem::Kind::Shown, Clock::now(), std::string(cells)});
    }
}

void Capture::Received(std::string_view bytes) {
    if (format_ == CaptureFormat::Raw) Push({CaptureItem::Kind::Received, Clock::now(), std::string(bytes)});
}

void Capture::Sent(std::string_view bytes) {
    if (recordInput_ && format_ == CaptureFormat::Cast) Push({CaptureItem::Kind::Sent, Clock::now(), std::string(bytes)});
}

void Capture::Resized(unsigned rows, unsigned columns) {
    if (format_ != CaptureFormat::Raw) Push({CaptureItem::Kind::Resize, Clock::now(), {}, rows, columns});
}

void Capture::TransferStarted(const std::string& protocol) {
    if (format_ != CaptureFormat::Raw) Push({CaptureItem::Kind::Transfer, Clock::now(), protocol});
}

// Does not enforce QueueLimit: the item is taken even when the queue is full, so the caller has to
// ask HasRoom before it reads more. After a failure or Finish the item is dropped.
void Capture::Push(CaptureItem item) {
    // A resize has no bytes; its data is in rows and columns.
    if (item.bytes.empty() && item.kind != CaptureItem::Kind::Resize) return;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->failure || shared_->stopping) return;
        shared_->queued += item.bytes.size();
        shared_->queue.push_back(std::move(item));
    }
    shared_->work.notify_one();
}

bool Capture::HasRoom() const {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    // A failed capture reports room, so the line is not held back for a file that is over.
    if (shared.queued < QueueLimit || shared.failure) {
        shared.fullSince.reset();
        return true;
    }
    // Keeps the first moment the queue was found full, so that TakeFailure measures the whole
    // stretch.
    if (!shared.fullSince) shared.fullSince = Clock::now();
    shared.waitingForRoom = true;
    return false;
}

void Capture::TakeWake() {
    std::uint64_t count;
    // One read resets the eventfd's counter, however many wake-ups it gathered; being
    // non-blocking, it returns at once when there were none.
    [[maybe_unused]] ssize_t n = read(shared_->wake, &count, sizeof count);
}

std::optional<std::string> Capture::TakeFailure() {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    // The stall is judged on the caller's side because the thread may be stuck in its write and
    // unable to report it.
    if (!shared.failure && shared.fullSince && Clock::now() - *shared.fullSince >= StallLimit) {
        shared.failure = "the file takes its bytes too slowly";
        shared.stalled = true;
        shared.queue.clear();
        shared.queued = 0;
    }
    if (!shared.failure || failureTaken_) return std::nullopt;
    failureTaken_ = true;
    return shared.failure;
}

std::size_t Capture::Finish() {
    if (finished_) return written_;
    finished_ = true;
    bool stalled;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        stalled = shared_->stalled;
    }
    shared_->work.notify_one();
    if (stalled) {
        // Its write may never return; what it wrote by now is what the file holds.
        written_ = shared_->file.Written();
        thread_.detach();
        return written_;
    }
    // Run returns only on an empty queue or a failure, so the join waits for what was queued. From
    // here the writer and file are used without the lock.
    thread_.join();
    if (!shared_->file.Failed()) shared_->writer->Finish();
    shared_->file.Flush();
    // Read after the flush, since bytes still in the buffer are not counted.
    written_ = shared_->file.Written();
    return written_;
}

void Capture::Run(std::shared_ptr<Shared> shared) {
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        // After a failure the thread sleeps here until Finish sets stopping; with stopping set and
        // items left, it writes them first.
        s.work.wait(lock, [&] { return s.stopping || (!s.queue.empty() && !s.failure); });
        if (s.queue.empty() || s.failure) return;
        std::deque<CaptureItem> batch;
        batch.swap(s.queue);
        lock.unlock();
        std::size_t done = 0;
        for (const CaptureItem& item : batch) {
            s.writer->Take(item);
            done += item.bytes.size();
            if (s.file.Failed()) break;
        }
        if (!s.file.Failed()) s.file.Flush();
        lock.lock();
        // Taken off only now, so a batch being written still counts against the limit. TakeFailure
        // may have set queued to 0 meanwhile; the min keeps the subtraction from wrapping.
        s.queued -= std::min(s.queued, done);
        bool wake = false;
        if (s.file.Failed() && !s.failure) {
            s.failure = s.file.Failure();
            s.queue.clear();
            s.queued = 0;
            wake = true;
        }
        // With the limit at 8 MiB the wake-up comes below 4 MiB, so the line does not stop and
        // start around the limit.
        if (s.waitingForRoom && s.queued < QueueLimit / 2) {
            s.waitingForRoom = false;
            wake = true;
        }
        if (wake) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(s.wake, &one, sizeof one);
        }
    }
}

}  // namespace host
