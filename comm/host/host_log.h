// The host's own messages while a terminal owns the user's screen: they go to
// a log file (the session directory's comm.log, or --log FILE), never to the
// terminal. The one message that ends a failed session is printed by main
// after the terminal has gone.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class HostLog {
public:
    HostLog() = default;
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;
    ~HostLog();

    // false when the file cannot be opened; messages are then dropped.
    bool Open(const std::string& path);
    void Write(const std::string& message);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace host
