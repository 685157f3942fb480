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

Capture::Capture(int fd, std::string path, const CaptureSetup& setup, bool recordInput)
    : path_(std::move(path)),
      setup_(setup),
      recordInput_(recordInput),
      file_(fd, path_),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    writer_ = MakeCaptureWriter(setup_, file_);
    thread_ = std::thread([this] { Run(); });
}

Capture::~Capture() {
    Finish();
    if (wake_ >= 0) close(wake_);
}

void Capture::Shown(std::string_view inLineCharset, std::string_view cells) {
    switch (setup_.format) {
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
    if (setup_.format == CaptureFormat::Raw) Push({CaptureItem::Kind::Received, Clock::now(), std::string(bytes)});
}

void Capture::Sent(std::string_view bytes) {
    if (recordInput_ && setup_.format == CaptureFormat::Cast)
        Push({CaptureItem::Kind::Sent, Clock::now(), std::string(bytes)});
}

void Capture::Resized(unsigned rows, unsigned columns) {
    if (setup_.format != CaptureFormat::Raw) Push({CaptureItem::Kind::Resize, Clock::now(), {}, rows, columns});
}

void Capture::TransferStarted(const std::string& protocol) {
    if (setup_.format != CaptureFormat::Raw) Push({CaptureItem::Kind::Transfer, Clock::now(), protocol});
}

void Capture::Push(CaptureItem item) {
    if (item.bytes.empty() && item.kind != CaptureItem::Kind::Resize) return;
    {
        std::lock_guard lock(mutex_);
        if (failure_ || stopping_) return;
        queued_ += item.bytes.size();
        queue_.push_back(std::move(item));
    }
    work_.notify_one();
}

bool Capture::HasRoom() const {
    std::lock_guard lock(mutex_);
    if (queued_ < QueueLimit || failure_) {
        fullSince_.reset();
        return true;
    }
    if (!fullSince_) fullSince_ = Clock::now();
    waitingForRoom_ = true;
    return false;
}

void Capture::TakeWake() {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = read(wake_, &count, sizeof count);
}

std::optional<std::string> Capture::TakeFailure() {
    std::lock_guard lock(mutex_);
    if (!failure_ && fullSince_ && Clock::now() - *fullSince_ >= StallLimit) {
        failure_ = "the file takes its bytes too slowly";
        queue_.clear();
        queued_ = 0;
    }
    if (!failure_ || failureTaken_) return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

std::size_t Capture::Finish() {
    if (!finished_) {
        finished_ = true;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_one();
        thread_.join();
        if (!file_.Failed()) writer_->Finish();
        file_.Flush();
    }
    return file_.Written();
}

void Capture::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !failure_); });
        if (queue_.empty() || failure_) return;
        std::deque<CaptureItem> batch;
        batch.swap(queue_);
        lock.unlock();
        std::size_t done = 0;
        for (const CaptureItem& item : batch) {
            writer_->Take(item);
            done += item.bytes.size();
            if (file_.Failed()) break;
        }
        if (!file_.Failed()) file_.Flush();
        lock.lock();
        queued_ -= std::min(queued_, done);
        bool wake = false;
        if (file_.Failed() && !failure_) {
            failure_ = file_.Failure();
            queue_.clear();
            queued_ = 0;
            wake = true;
        }
        if (waitingForRoom_ && queued_ < QueueLimit / 2) {
            waitingForRoom_ = false;
            wake = true;
        }
        if (wake) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
        }
    }
}

}  // namespace host
