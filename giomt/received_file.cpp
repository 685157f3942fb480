/*
 * Writes a received file through a 64 KiB buffer and decides which file on disk the data may go
 * to. Open picks between continuing a marked partial file, emptying an existing one and creating a
 * new one, then marks what it opened anew as partial. Write fills the buffer, and FlushBuffer
 * moves it to disk. Close removes the mark once all data is written, while Abandon leaves it, so a
 * file that was broken off can be told from a finished one. Position counts what was accepted,
 * Stored what the system took.
 */
#include "giomt/received_file.h"

#include "corelib/open_regular_file.h"
#include "giomt/giomt.h"
#include "giomt/partial_mark.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace giomt {

namespace {
constexpr size_t WriteBufferSize = 64 * 1024;
}

ReceivedFile::ReceivedFile() : buffer_(WriteBufferSize) {}

ReceivedFile::~ReceivedFile() { Abandon(); }

bool ReceivedFile::ModeFor(int answer, bool exists, bool canContinue, Mode& mode) {
    if (answer == XferAnswerSkip || (answer == XferAnswerResume && exists && !canContinue)) return false;
    // With nothing there, every answer but skip means New. A rename answer for an existing file is
    // New too, since OpenNew finds the fresh name.
    mode = !exists                      ? Mode::New
           : answer == XferAnswerResume ? Mode::Resume
           : answer == XferAnswerWrite  ? Mode::Replace
                                        : Mode::New;
    return true;
}

// Both kinds of slash end a directory part: "a/b\\.profile" becomes ".profile" and then
// "_profile".
std::string ReceivedFile::SafeName(const std::string& remote) {
    size_t start = remote.find_last_of("/\\");
    std::string name = remote.substr(start == std::string::npos ? 0 : start + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (name.empty() || name == "." || name == "..") return "_";
    if (name[0] == '.') name[0] = '_';
    return name;
}

std::string ReceivedFile::JoinPath(const char* directory, const std::string& name) {
    std::string path = directory ? directory : "";
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

bool ReceivedFile::Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool ReceivedFile::OpenAs(const std::string& path, int flags) {
    std::string why;
    fd_ = corelib::OpenRegularFile(path, flags, 0666, why);
    if (fd_ < 0) {
        openError_ = path + ": " + why;
        return false;
    }
    path_ = path;
    return true;
}

bool ReceivedFile::OpenNew(const std::string& path) {
    // O_EXCL: whatever is there, a link included, stays as it is.
    const int flags = O_WRONLY | O_CREAT | O_EXCL;
    if (OpenAs(path, flags)) return true;
    // The open failed though the name is free, so the cause is something else, such as a missing
    // directory, and other names would fail too. OpenAs has already recorded the reason.
    if (!Exists(path)) return false;
    for (unsigned n = 1; n <= LastFreshNumber; ++n) {
        std::string fresh = path + "." + std::to_string(n);
        if (OpenAs(fresh, flags)) return true;
        if (!Exists(fresh)) return false;
    }
    openError_ = path + ": it and every fresh name up to ." + std::to_string(LastFreshNumber) + " exist";
    return false;
}

// All checks use the open descriptor, so the file examined is the one written to. On false fd_ is
// untouched and Open goes on as for New.
bool ReceivedFile::ContinueOwnPartial(const std::string& path, const FileHeader& offer) {
    std::string why;
    int fd = corelib::OpenRegularFile(path, O_WRONLY, 0, why);
    if (fd < 0) return false;
    struct stat st {};
    // A file longer than the offer cannot be its beginning. With 600 of 1000 bytes on disk,
    // writing continues at 600.
    if (fstat(fd, &st) != 0 || !partial_mark::Matches(fd, offer) ||
        static_cast<uint64_t>(st.st_size) > offer.size || lseek(fd, 0, SEEK_END) < 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    continued_ = true;
    position_ = stored_ = static_cast<uint64_t>(st.st_size);
    return true;
}

int ReceivedFile::Open(const std::string& path, Mode mode, const FileHeader& offer) {
    Abandon();
    position_ = stored_ = 0;
    continued_ = false;
    openError_.clear();
    if (mode == Mode::Resume && ContinueOwnPartial(path, offer)) return 0;
    bool opened = mode == Mode::Replace ? OpenAs(path, O_WRONLY | O_CREAT) : OpenNew(path);
    if (!opened) return XferStatusCantOpen;
    struct stat st {};
    // The file is emptied only after OpenRegularFile has accepted it, not by an open flag.
    if (mode == Mode::Replace && (fstat(fd_, &st) != 0 || (st.st_size != 0 && ftruncate(fd_, 0) != 0))) {
        Abandon();
        return XferStatusCantChangeSize;
    }
    // The result is ignored: without a mark the file is still received, but it cannot be continued
    // later.
    partial_mark::Set(fd_, offer);
    return 0;
}

// write may take only part of the data, so the loop goes on from where it stopped, and stored_
// grows by what was really taken.
bool ReceivedFile::FlushBuffer() {
    size_t done = 0;
    while (done < used_) {
        ssize_t put = write(fd_, buffer_.data() + done, used_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
        stored_ += static_cast<uint64_t>(put);
    }
    used_ = 0;
    return true;
}

int ReceivedFile::Write(const uint8_t* data, size_t length) {
    if (fd_ < 0) return 0;
    // With 65000 bytes buffered, a block of 1024 would pass 65536, so the buffer is written out
    // first.
    if (used_ + length > buffer_.size() && !FlushBuffer()) return XferStatusWriteError;
    size_t done = 0;
    while (done < length) {
        size_t room = buffer_.size() - used_;
        size_t n = length - done < room ? length - done : room;
        std::copy(data + done, data + done + n, buffer_.data() + used_);
        used_ += n;
        done += n;
        // Emptying a full buffer at once leaves room for the next turn; without room the loop
        // would never advance.
        if (used_ == buffer_.size() && !FlushBuffer()) return XferStatusWriteError;
    }
    position_ += length;
    return 0;
}

// The order matters: the mark goes only after the last data is written, and the date is set after
// that, because writing would change it.
int ReceivedFile::Close(int64_t mtime, unsigned mode) {
    if (fd_ < 0) return 0;
    int result = 0;
    if (!FlushBuffer()) result = XferStatusWriteError;
    if (result == 0) partial_mark::Clear(fd_);
    // Permissions from the peer may take bits away, never add any: a
    // received file is data, never executable, and no more open than the
    // user's umask made it.
    struct stat st {};
    // A file made as 0644 stays 0644 when the peer says 0755, and becomes 0600 when it says 0700.
    // The owner's own read and write bits are kept.
    if (result == 0 && mode && fstat(fd_, &st) == 0)
        fchmod(fd_, st.st_mode & 0666 & (mode | S_IRUSR | S_IWUSR));
    if (result == 0 && mtime > 0) {
        timespec times[2] = {{mtime, 0}, {mtime, 0}};
        if (futimens(fd_, times) != 0) result = XferStatusCantChangeDate;
    }
    // Some file systems report a failed write only on close. An earlier error is kept, and the
    // descriptor is given up either way.
    if (close(fd_) != 0 && result == 0) result = XferStatusWriteError;
    fd_ = -1;
    return result;
}

// Also run by Open and the destructor, so it must do nothing without an open file. Clearing used_
// keeps leftovers of a failed flush out of the next file.
void ReceivedFile::Abandon() {
    if (fd_ < 0) return;
    FlushBuffer();
    close(fd_);
    fd_ = -1;
    used_ = 0;
}

}  // namespace giomt
