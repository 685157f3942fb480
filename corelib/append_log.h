// The logs that the suite appends to in the user's state directory
// (VIOError.log, the windowed programs' error files): opened only as a regular file of the user's own, never
// through a link (corelib/open_regular_file.h); a missing log is created
// with the given mode less the umask. AppendLog opens one only when its
// first line comes, so that none is left behind empty; callers serialise
// their own lines.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace corelib {

// A descriptor open for appending, or -1 with `error` naming the log and why.
int OpenLogForAppending(const std::string& path, mode_t mode, std::string& error);

class AppendLog {
public:
    explicit AppendLog(std::string path);
    ~AppendLog();
    AppendLog(const AppendLog&) = delete;
    AppendLog& operator=(const AppendLog&) = delete;

    // False when the log cannot be written; error() then says why, and the
    // later lines are dropped without trying again.
    bool Append(std::string_view text);
    const std::string& error() const { return error_; }

private:
    bool Open();

    std::string path_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace corelib
