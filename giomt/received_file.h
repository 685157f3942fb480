// A file being received. Names from the peer are untrusted: only their last
// component is used, control characters are replaced, and the file is always
// created inside the receive directory without following links. Only a
// regular file is opened: a FIFO, a device or a link under the offered name
// is refused at once, without blocking.
//
// Scheme: data is written in place under the file's own name (so that a
// broken Zmodem transfer can later be resumed from what arrived). A file is
// reported as received only when its last block checked and its length
// matched; a partial file stays on disk and is reported as failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace giomt {

class ReceivedFile {
public:
    enum class Mode {
        Create,   // the file must not exist yet
        Replace,  // an existing file is emptied
        Resume,   // an existing file is continued at its end
    };

    ReceivedFile();
    ~ReceivedFile();
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;

    // The peer's name reduced to a plain name that stays in the directory.
    static std::string SafeName(const std::string& remote);
    static std::string JoinPath(const char* directory, const std::string& name);
    static bool Exists(const std::string& path);

    // 0, or XferStatusCantOpen (OpenError() says why) / XferStatusCantChangeSize.
    int Open(const std::string& path, Mode mode);
    const std::string& OpenError() const { return openError_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes of the file so far (where writing continues).
    uint64_t Position() const { return position_; }
    // Bytes of the file that are on disk; after a write error less than
    // Position().
    uint64_t Stored() const { return stored_; }
    // 0, or XferStatusWriteError. Without an open file the data is dropped
    // (a skipped file of a Ymodem batch must still be read off the line).
    int Write(const uint8_t* data, size_t length);
    // Completes the file; mtime and mode are applied when told (0: not told).
    // 0, XferStatusWriteError, or XferStatusCantChangeDate (the data is fine).
    int Close(int64_t mtime, unsigned mode);
    // Closes a file that did not arrive completely; what arrived stays.
    void Abandon();

private:
    int fd_ = -1;
    uint64_t position_ = 0;
    uint64_t stored_ = 0;
    std::string openError_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool FlushBuffer();
};

}  // namespace giomt
