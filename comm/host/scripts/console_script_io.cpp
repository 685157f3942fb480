/*
 * Writes a script's lines to the standard streams and cuts its input lines out of raw reads,
 * keeping what follows a newline for the next call.
 */
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "host/scripts/script_io.h"

namespace host {

void ConsoleScriptIo::Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleScriptIo::Trace(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

std::optional<std::string> ConsoleScriptIo::Pull() {
    // How often a wait for input looks whether the script was halted.
    constexpr int HaltCheckMs = 50;
    for (;;) {
        if (std::size_t end = read_.find('\n'); end != std::string::npos) {
            std::string line = read_.substr(0, end);
            read_.erase(0, end + 1);
            // Input "a\r\nb" gives "a" here and leaves "b" buffered.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (inputEnded_) {
            // A last line without a newline is still delivered once; the call after it reports the
            // end.
            if (read_.empty()) return std::nullopt;
            std::string line;
            line.swap(read_);
            return line;
        }
        // A halt yields an empty line, not the end of input, and only after complete buffered
        // lines are used up.
        if (link_.Halted()) return std::string();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, HaltCheckMs) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted or would-block read is tried again; end of file or another error ends the
        // input for good.
        if (n > 0)
            read_.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            inputEnded_ = true;
    }
}

}  // namespace host
