/*
 * Puts the opened log in place of descriptor 2, so all later writes to standard error follow.
 */
#include "tterm/pm/error_file.h"

#include <string>
#include <unistd.h>

#include "corelib/append_log.h"
#include "corelib/config_search.h"

bool RedirectStandardErrorTo(const char* fileName) {
    std::string error;
    const std::string path = corelib::UserStateFile(fileName, error);
    if (path.empty()) return false;
    const int fd = corelib::OpenLogForAppending(path, 0600, error);
    if (fd < 0) return false;
    const bool moved = dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    // Descriptor 2 keeps the file open by itself.
    close(fd);
    return moved;
}
