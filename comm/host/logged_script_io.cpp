/*
 * Both kinds of line go through Put, which passes the text to the callback first and then appends
 * it to the log, so without a log file the callback still gets its lines.
 */
#include "host/logged_script_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

LoggedScriptIo::LoggedScriptIo(const std::string& path, std::function<void(const std::string&)> onLine)
    : onLine_(std::move(onLine)) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    // fdopen takes over the descriptor only on success; otherwise it is still ours to close.
    if (fd >= 0 && !(file_ = fdopen(fd, "a"))) close(fd);
}

LoggedScriptIo::~LoggedScriptIo() {
    if (file_) std::fclose(file_);
}

void LoggedScriptIo::Say(const std::string& line) { Put("say", line); }

void LoggedScriptIo::Trace(const std::string& line) { Put("trace", line); }

void LoggedScriptIo::Put(const char* kind, const std::string& line) {
    // Called outside the mutex, which guards only the file.
    if (onLine_) onLine_(line);
    std::lock_guard lock(mutex_);
    if (!file_) return;
    std::fprintf(file_, "%s: %s\n", kind, line.c_str());
    std::fflush(file_);
}

}  // namespace host
