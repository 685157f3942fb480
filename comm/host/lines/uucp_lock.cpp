/*
 * Claims a device for this process through a lock file that holds the owner's process number. Take
 * builds the file and links it into place; when the name is already there, it reads the owner, and
 * either reports a living one or removes the stale file and tries again. path_ is set only once
 * the link succeeds, and the destructor goes by it.
 */
#include "host/lines/uucp_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The process number written in a lock file; 0 when it holds none (some
// programs write it binary, as four bytes: those are read too).
pid_t LockOwner(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link in
    // the lock's place.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[64] = {};
    ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    // The text Take writes is 11 bytes long, so our own locks never come here.
    if (got == 4) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        return binary > 0 ? binary : 0;
    }
    long pid = 0;
    if (got <= 0 || std::sscanf(text, "%ld", &pid) != 1 || pid <= 0 || pid > (1L << 22)) return 0;
    return static_cast<pid_t>(pid);
}

// Signal 0 only tests for the process, and EPERM means it exists under another user. The check for
// pid > 0 matters because kill with 0 addresses our own process group and would succeed.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string ProcessName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

// Links are resolved first, so two names of one device give one lock. /dev/ttyS0 becomes
// LCK..ttyS0 and /dev/pts/3 becomes LCK..pts_3; outside /dev only the last part of the path
// counts.
std::string UucpLock::FileName(const std::string& device) {
    std::error_code error;
    std::string real = std::filesystem::canonical(device, error).string();
    if (error) real = device;
    std::string name = real.rfind("/dev/", 0) == 0 ? real.substr(5) : std::filesystem::path(real).filename().string();
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

bool UucpLock::Take(const std::string& device, std::string& error, const std::string& directory) {
    // Where we cannot write to the directory, the call succeeds without a lock and path_ stays
    // empty.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) return true;
    const std::string path = directory + "/" + FileName(device);
    // Written whole under a name of our own, then linked to the lock's name,
    // which fails when the name is there: two programs never both win.
    const std::string mine = directory + "/LTMP." + std::to_string(::getpid());
    // The second round is for the link after a stale lock was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::unlink(mine.c_str());
        int fd = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot write a lock file in " + directory + ": " + std::strerror(errno);
            return false;
        }
        char text[16];
        int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
        // The fchmod undoes what the umask took away, so programs of other users can read the
        // number.
        bool written = ::write(fd, text, static_cast<size_t>(length)) == length && ::fchmod(fd, 0644) == 0;
        ::close(fd);
        int linked = written ? ::link(mine.c_str(), path.c_str()) : -1;
        // Saved at once, because the unlink below may overwrite errno.
        int linkError = errno;
        ::unlink(mine.c_str());
        if (!written) {
            error = "cannot write a lock file in " + directory;
            return false;
        }
        if (linked == 0) {
            path_ = path;
            return true;
        }
        if (linkError != EEXIST) {
            error = "cannot take the lock " + path + ": " + std::strerror(linkError);
            return false;
        }
        const pid_t owner = LockOwner(path);
        if (owner == ::getpid()) {
            error = device + " is already in use by this session";
            return false;
        }
        if (Alive(owner)) {
            const std::string name = ProcessName(owner);
            error = device + " is in use by process " + std::to_string(owner) + (name.empty() ? "" : " (" + name + ")") +
                    " (lock file " + path + ")";
            return false;
        }
        // A stale lock: its process is gone.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove the stale lock file " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "cannot take the lock " + path;
    return false;
}

UucpLock::~UucpLock() {
    // The owner is read again, so a lock that has meanwhile passed to another process is left
    // alone.
    if (!path_.empty() && LockOwner(path_) == ::getpid()) ::unlink(path_.c_str());
}

}  // namespace host
