/*
 * Appends lines from several threads to one file, opened under the mutex and flushed after each
 * line.
 */
#include "host/scripts/script_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

ScriptLog::~ScriptLog() {
    if (file_) std::fclose(file_);
}

void ScriptLog::Write(const std::string& script, const char* kind, const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!tried_) {
        // Set before the open, so a failed open is not tried again and later lines are dropped.
        tried_ = true;
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && !(file_ = fdopen(fd, "a"))) close(fd);
    }
    if (!file_) return;
    std::fprintf(file_, "[%s] %s: %s\n", script.c_str(), kind, line.c_str());
    std::fflush(file_);
}

}  // namespace host
