/*
 * Gives a session a private directory for its logs and clears out old ones. The constructor prunes
 * first, then makes the new directory; when the directory cannot be made it keeps the reason and
 * uses the fallback. Pruning recognises directories by the name SessionName builds, so the two
 * formats must stay alike.
 */
#include "host/session/session_logs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "corelib/config_search.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// "20270104-071500-12345": the date, the time and the process.
bool IsSessionName(const std::string& name) {
    // Seventeen characters are 8 for the date, 6 for the time, two dashes and at least one digit
    // of process number; the size test also keeps name[15] in range.
    if (name.size() < 17 || name[8] != '-' || name[15] != '-') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The process a session directory's name ends in is still there.
bool SessionRuns(const std::string& name) {
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str() + 16, nullptr, 10));
    // Signal 0 sends nothing and just asks; EPERM means the process exists but belongs to somebody
    // else.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

std::string SessionName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(stamp) + "-" + std::to_string(getpid());
}

}  // namespace

SessionLogs::SessionLogs(const std::string& fallback) {
    const std::string sessions = corelib::UserStateDirectory() + "/sessions";
    std::string error;
    if (corelib::MakeDirectories(sessions, 0700, error)) {
        // Room for this one among the kept.
        PruneSessionLogs(sessions, Kept - 1);
        const std::string mine = sessions + "/" + SessionName();
        std::error_code made;
        // create_directory returns false without an error when the directory exists already, hence
        // the two reasons below.
        if (fs::create_directory(mine, made) && !made) {
            fs::permissions(mine, fs::perms::owner_all, made);
            directory_ = mine;
            return;
        }
        error = "cannot make the directory " + mine + ": " + (made ? made.message() : "it is there already");
    }
    refusal_ = error;
    directory_ = fallback;
}

void PruneSessionLogs(const std::string& sessions, unsigned kept) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sessions, error)) {
        std::string name = entry.path().filename().string();
        if (IsSessionName(name) && entry.is_directory(error) && !entry.is_symlink(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // The oldest go first; a session that still runs keeps its logs.
    std::size_t left = names.size();
    // Skipped sessions still count in left: with six names, kept 4 and the oldest running, the
    // second and third go.
    for (std::size_t i = 0; i < names.size() && left > kept; ++i) {
        if (SessionRuns(names[i])) continue;
        fs::remove_all(fs::path(sessions) / names[i], error);
        --left;
    }
}

}  // namespace host
