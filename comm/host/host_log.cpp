/*
 * Appends time-stamped lines to a log file, dropping them while none is open.
 */
#include "host/host_log.h"

#include <ctime>

namespace host {

HostLog::~HostLog() {
    if (file_) std::fclose(file_);
}

bool HostLog::Open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "ae");
    return file_ != nullptr;
}

void HostLog::Write(const std::string& message) {
    if (!file_) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "%s %s\n", stamp, message.c_str());
    // Flushed line by line, so what was logged is not lost in the buffer if the process dies.
    std::fflush(file_);
}

}  // namespace host
