// Where a session's logs go, so the user can read them after the session:
// a directory of its own, sessions/<date>-<time>-<process> in the user's
// state directory ($XDG_STATE_HOME/kaltrix, else ~/.local/state/kaltrix),
// private (0700); kaltrix.log and script.log lie in it. Only the newest few
// sessions' directories are kept: older ones go when a session starts,
// unless their session still runs. A
// state directory that cannot be made leaves the logs in the session's
// private runtime directory, as before, which goes at the session's end.
#pragma once

#include <string>

namespace host {

class SessionLogs {
public:
    static constexpr unsigned Kept = 5;

    // Makes this session's directory; `fallback` is used when that fails,
    // and `refusal` then says why.
    explicit SessionLogs(const std::string& fallback);

    const std::string& Directory() const { return directory_; }
    std::string HostLog() const { return directory_ + "/kaltrix.log"; }
    std::string ScriptLog() const { return directory_ + "/script.log"; }
    const std::string& Refusal() const { return refusal_; }

private:
    std::string directory_;
    std::string refusal_;
};

// Removes the oldest session directories of `sessions` beyond `kept`, but
// none whose process still runs; only names this class makes are touched.
void PruneSessionLogs(const std::string& sessions, unsigned kept);

}  // namespace host
