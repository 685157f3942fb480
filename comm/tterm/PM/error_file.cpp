#include "tterm/PM/error_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RedirectStandardErrorTo(const char* fileName) {
    const int fd = open(fileName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat status {};
    const bool ours = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
    const bool moved = ours && dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    close(fd);
    return moved;
}
