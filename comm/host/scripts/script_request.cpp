/*
 * Turns a typed line into a script's path and argument. The name is cut off first, then resolved:
 * an absolute one stands, a relative one goes under the given directory or, without one, through
 * the settings search. The resulting path must then pass the read check and the settings check, in
 * that order, so a missing file is reported as unreadable. Each failure fills the error text and
 * gives no request.
 */
#include "host/scripts/script_request.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/config_search.h"

namespace host {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The reason a script file cannot be run, or empty.
std::string Unreadable(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is then asked of the
    // open descriptor, not of the path again.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string reason;
    if (fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        reason = "it is a directory";
    else if (!S_ISREG(st.st_mode))
        reason = "it is not a regular file";
    close(fd);
    return reason;
}

}  // namespace

std::optional<ScriptRequest> ParseScriptRequest(const std::string& typed, const std::string& directory,
                                                std::string& error) {
    std::size_t at = 0;
    while (at < typed.size() && Blank(typed[at])) ++at;
    std::string name;
    if (at < typed.size() && typed[at] == '"') {
        std::size_t close = typed.find('"', at + 1);
        if (close == std::string::npos) {
            error = "the script name " + typed.substr(at) + " lacks its closing quote";
            return std::nullopt;
        }
        name = typed.substr(at + 1, close - at - 1);
        // For "my script" a b, typed with the quotes, the closing quote is at 10: the name is the
        // 9 characters from 1, and the argument starts at 12 as a b. No blank is required after
        // the quote.
        at = close + 1;
    } else {
        std::size_t end = at;
        while (end < typed.size() && !Blank(typed[end])) ++end;
        name = typed.substr(at, end - at);
        at = end;
    }
    // Catches an empty line, one of blanks alone, and an empty pair of quotes.
    if (name.empty()) {
        error = "no script named";
        return std::nullopt;
    }
    while (at < typed.size() && Blank(typed[at])) ++at;
    ScriptRequest request;
    if (name.front() == '/') {
        request.path = name;
    } else if (!directory.empty()) {
        request.path = directory + (directory.back() == '/' ? "" : "/") + name;
    } else {
        corelib::FoundSettings found = corelib::FindSettingsFile("scripts/" + name);
        if (!found.refusal.empty()) {
            error = found.refusal;
            return std::nullopt;
        }
        // When the search finds nothing, the user's directory supplies a path, so the check below
        // has a file to name in its message. A refusal, in contrast, has already ended the
        // request.
        request.path = found.path.empty() ? UserScriptDirectory() + "/" + name : found.path;
    }
    request.argument = typed.substr(at);
    if (std::string why = Unreadable(request.path); !why.empty()) {
        error = "cannot read the script " + request.path + ": " + why;
        return std::nullopt;
    }
    if (std::string refusal = corelib::UntrustedSettingsReason(request.path); !refusal.empty()) {
        error = refusal;
        return std::nullopt;
    }
    return request;
}

std::string UserScriptDirectory() { return corelib::UserSettingsDirectory() + "/scripts"; }

}  // namespace host
