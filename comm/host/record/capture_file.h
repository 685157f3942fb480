// The file a capture writes, on the capture's own thread: bytes gather in a
// buffer and go out in large writes. The first write that fails (a full
// disk, an I/O error) ends the file: Failure() says why, and nothing more is
// written.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class CaptureFile {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    // Takes the descriptor and closes it.
    CaptureFile(int fd, std::string path);
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    void Put(std::string_view bytes);
    void Put(char byte) { Put(std::string_view(&byte, 1)); }
    // Writes what the buffer holds.
    void Flush();
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // Bytes the file has taken (from any thread).
    std::size_t Written() const { return written_.load(); }
    const std::string& Path() const { return path_; }

private:
    void WriteOut(std::string_view bytes);

    int fd_;
    std::string path_;
    std::string buffer_;
    std::atomic<std::size_t> written_{0};
    std::string failure_;
};

}  // namespace host
