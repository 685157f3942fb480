/*
 * Carries new content to its place in one hand-over: CreateUnique yields an open descriptor and
 * its name, WriteAll fills it, and ReplaceFile syncs, closes and renames. The sync comes before
 * the rename so that the path does not come to name a file whose bytes are still unwritten. The
 * helpers report failure through errno, which ReplaceFile turns into text.
 */
#include "corelib/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace corelib {

namespace {

constexpr int kNameTries = 100;

bool WriteAll(int fd, std::string_view bytes) {
    // One write may take fewer bytes than asked, so the view shrinks by what was taken; an empty
    // view succeeds at once.
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    // "out/a.bin" gives "out", "/a.bin" gives "/", and a bare "a.bin" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside the target; the umask applies to its mode as it would
// to the target's. -1 with errno set when none could be made.
int CreateUnique(const std::string& path, std::string& created) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int i = 0; i < kNameTries; ++i) {
        created = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000000);
        const int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors would likely recur.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    std::string temporary;
    const int fd = CreateUnique(path, temporary);
    if (fd < 0) {
        error = "cannot create a new file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const int writeErrno = errno;
    // close stands first in the condition so the descriptor is released even after a failed write.
    if (close(fd) != 0 || !written) {
        error = "cannot write " + temporary + ": " + std::strerror(written ? errno : writeErrno);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    if (const int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

}  // namespace corelib
