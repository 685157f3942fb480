// A file being received. Names from the peer are untrusted: only their last
// component is used, control characters are replaced, a leading dot becomes
// '_' (a received file never lands as a hidden file such as .bashrc), and
// the file is always created inside the receive directory without following
// links. Only a regular file is opened: a FIFO, a device or a link under the
// offered name is refused at once, without blocking.
//
// Scheme: a received file never changes a file that is already there,
// unless the caller asked to replace it or the file is one the kit left
// partial from the same offer (partial_mark.h). Otherwise it is written
// under a fresh name beside it: "NAME.1", "NAME.2" ... Data is written in
// place, and the file carries the partial mark until it is complete, so a
// broken Zmodem transfer can later be continued from what arrived. A file
// is reported as received only when its last block checked and its length
// matched; a partial file stays on disk, marked, and is reported as failed.
#pragma once

#include "giomt/file_header.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace giomt {

class ReceivedFile {
public:
    enum class Mode {
        New,      // under its name, or a fresh one when that is taken
        Replace,  // an existing file is emptied (only on the caller's say)
        Resume,   // continued at its end when the kit left it partial from
                  // this offer; otherwise as New
    };

    ReceivedFile();
    ~ReceivedFile();
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;

    // How a file is opened after the caller's answer to code 26 (XferAnswer*)
    // about it; false when it is not received. Ymodem cannot continue a file.
    static bool ModeFor(int answer, bool exists, bool canContinue, Mode& mode);
    // The peer's name reduced to a plain, visible name that stays in the directory.
    static std::string SafeName(const std::string& remote);
    static std::string JoinPath(const char* directory, const std::string& name);
    static bool Exists(const std::string& path);

    // 0, or XferStatusCantOpen (OpenError() says why) / XferStatusCantChangeSize.
    int Open(const std::string& path, Mode mode, const FileHeader& offer);
    const std::string& OpenError() const { return openError_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Where the data goes: the path asked for, or the fresh name beside it.
    const std::string& Path() const { return path_; }
    // True when the file continues one the kit left partial.
    bool Continued() const { return continued_; }
    // Bytes of the file so far (where writing continues).
    uint64_t Position() const { return position_; }
    // Bytes of the file that are on disk; after a write error less than
    // Position().
    uint64_t Stored() const { return stored_; }
    // 0, or XferStatusWriteError. Without an open file the data is dropped
    // (a skipped file of a Ymodem batch must still be read off the line).
    int Write(const uint8_t* data, size_t length);
    // Completes the file: the partial mark goes, mtime is applied and mode
    // may take permissions away when told (0: not told); it is never made
    // executable. 0, XferStatusWriteError, or XferStatusCantChangeDate (the
    // data is fine).
    int Close(int64_t mtime, unsigned mode);
    // Closes a file that did not arrive completely; what arrived stays,
    // marked partial.
    void Abandon();

private:
    static constexpr unsigned LastFreshNumber = 999;

    int fd_ = -1;
    std::string path_;
    bool continued_ = false;
    uint64_t position_ = 0;
    uint64_t stored_ = 0;
    std::string openError_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    // Opens path_ with flags; false with openError_ set.
    bool OpenAs(const std::string& path, int flags);
    bool OpenNew(const std::string& path);
    bool ContinueOwnPartial(const std::string& path, const FileHeader& offer);
    bool FlushBuffer();
};

}  // namespace giomt
