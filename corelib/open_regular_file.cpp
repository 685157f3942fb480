/*
 * Opens a path and hands out the descriptor only when fstat shows a regular file, testing the
 * opened file itself so that a later change of the name does not matter.
 */
#include "corelib/open_regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corelib {

int OpenRegularFile(const std::string& path, int flags, mode_t mode, std::string& why) {
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        // ENXIO: a FIFO without a reader, or a device without its hardware.
        why = errno == ELOOP   ? "it is a symbolic link"
              : errno == ENXIO ? "it is not a regular file"
                               : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        close(fd);
        return -1;
    }
    // O_NONBLOCK served only the open, so it is taken off unless the caller asked for it.
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace corelib
