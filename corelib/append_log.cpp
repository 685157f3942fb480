/*
 * Opens logs for appending and writes text to them in full. An AppendLog keeps its descriptor from
 * the first successful open until destruction, and error_ doubles as the flag that makes the first
 * failure final.
 */
#include "corelib/append_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/open_regular_file.h"

namespace corelib {

int OpenLogForAppending(const std::string& path, mode_t mode, std::string& error) {
    std::string why;
    int fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, mode, why);
    struct stat st {};
    // Asking the open descriptor, not the path, checks the very file that will be written.
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
        why = "it belongs to another user";
        close(fd);
        fd = -1;
    }
    if (fd < 0) error = "cannot write " + path + ": " + why;
    return fd;
}

AppendLog::AppendLog(std::string path) : path_(std::move(path)) {}

AppendLog::~AppendLog() {
    if (fd_ >= 0) close(fd_);
}

bool AppendLog::Open() {
    fd_ = OpenLogForAppending(path_, 0666, error_);
    return fd_ >= 0;
}

bool AppendLog::Append(std::string_view text) {
    if (!error_.empty()) return false;
    if (fd_ < 0 && !Open()) return false;
    while (!text.empty()) {
        // write may take only part of the text; the rest goes out in the next turn.
        const ssize_t put = write(fd_, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error_ = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace corelib
