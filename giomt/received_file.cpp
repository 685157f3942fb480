#include "giomt/received_file.h"

#include "corelib/open_regular_file.h"
#include "giomt/giomt.h"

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

std::string ReceivedFile::SafeName(const std::string& remote) {
    size_t start = remote.find_last_of("/\\");
    std::string name = remote.substr(start == std::string::npos ? 0 : start + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (name.empty() || name == "." || name == "..") return "_";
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

int ReceivedFile::Open(const std::string& path, Mode mode) {
    int flags = O_WRONLY | O_CREAT;
    if (mode == Mode::Create) flags |= O_EXCL;
    std::string why;
    fd_ = corelib::OpenRegularFile(path, flags, 0666, why);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        openError_ = path + ": " + why;
        Abandon();
        return XferStatusCantOpen;
    }
    position_ = stored_ = 0;
    if (mode == Mode::Resume) {
        position_ = static_cast<uint64_t>(st.st_size);
        stored_ = position_;
        if (lseek(fd_, 0, SEEK_END) < 0) {
            Abandon();
            return XferStatusCantOpen;
        }
    } else if (st.st_size != 0 && ftruncate(fd_, 0) != 0) {
        Abandon();
        return XferStatusCantChangeSize;
    }
    return 0;
}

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
    if (used_ + length > buffer_.size() && !FlushBuffer()) return XferStatusWriteError;
    size_t done = 0;
    while (done < length) {
        size_t room = buffer_.size() - used_;
        size_t n = length - done < room ? length - done : room;
        std::copy(data + done, data + done + n, buffer_.data() + used_);
        used_ += n;
        done += n;
        if (used_ == buffer_.size() && !FlushBuffer()) return XferStatusWriteError;
    }
    position_ += length;
    return 0;
}

int ReceivedFile::Close(int64_t mtime, unsigned mode) {
    if (fd_ < 0) return 0;
    int result = 0;
    if (!FlushBuffer()) result = XferStatusWriteError;
    // Permissions from the peer never add set-id bits or write access for others.
    if (result == 0 && mode) fchmod(fd_, (mode & 0755) | S_IRUSR | S_IWUSR);
    if (result == 0 && mtime > 0) {
        timespec times[2] = {{mtime, 0}, {mtime, 0}};
        if (futimens(fd_, times) != 0) result = XferStatusCantChangeDate;
    }
    if (close(fd_) != 0 && result == 0) result = XferStatusWriteError;
    fd_ = -1;
    return result;
}

void ReceivedFile::Abandon() {
    if (fd_ < 0) return;
    FlushBuffer();
    close(fd_);
    fd_ = -1;
    used_ = 0;
}

}  // namespace giomt
