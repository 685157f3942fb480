#include "tterm/PM/error_file.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/open_regular_file.h"

bool RedirectStandardErrorTo(const char* fileName) {
    std::string why;
    const int fd = corelib::OpenRegularFile(fileName, O_WRONLY | O_CREAT | O_APPEND, 0600, why);
    if (fd < 0) return false;
    struct stat status {};
    const bool ours = fstat(fd, &status) == 0 && status.st_uid == geteuid();
    const bool moved = ours && dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    close(fd);
    return moved;
}
