/*
 * Gathers small pieces in a buffer and repeats short or interrupted writes until all is out or one
 * fails.
 */
#include "host/record/capture_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace host {

CaptureFile::CaptureFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    buffer_.reserve(BufferSize);
}

CaptureFile::~CaptureFile() {
    Flush();
    if (fd_ >= 0) close(fd_);
}

void CaptureFile::Put(std::string_view bytes) {
    if (Failed()) return;
    // With 60,000 bytes held, a piece of 10,000 flushes them and is then buffered; one of 65,536
    // or more is written directly, after the flush so that the order holds.
    if (buffer_.size() + bytes.size() > BufferSize) {
        Flush();
        if (bytes.size() >= BufferSize) return WriteOut(bytes);
    }
    buffer_.append(bytes);
}

void CaptureFile::Flush() {
    if (buffer_.empty()) return;
    WriteOut(buffer_);
    buffer_.clear();
}

void CaptureFile::WriteOut(std::string_view bytes) {
    while (!bytes.empty() && !Failed()) {
        const ssize_t put = write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        // A write of 0 counts as failure too, or the loop could spin.
        if (put <= 0) {
            failure_ = put < 0 ? std::strerror(errno) : "the file takes no more";
            return;
        }
        written_ += static_cast<std::size_t>(put);
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

}  // namespace host
