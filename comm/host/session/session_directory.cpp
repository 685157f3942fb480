#include "host/session/session_directory.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

const char* RuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? runtime : nullptr;
}

// Where the base lives: the user's runtime directory, else /tmp.
std::string BaseParent() { return RuntimeDirectory() ? RuntimeDirectory() : "/tmp"; }

std::string BaseDirectory() {
    if (RuntimeDirectory()) return std::string(RuntimeDirectory()) + "/kaltrix";
    return "/tmp/kaltrix-" + std::to_string(getuid());
}

// The prefix of the private directories made when the base is refused.
std::string FallbackPrefix() { return "kaltrix-" + std::to_string(getuid()) + "-"; }

// The base may already exist; in /tmp anyone could have made it first.
bool UsableBase(const std::string& base, std::string& error) {
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + base + ": " + strerror(errno);
        return false;
    }
    struct stat st;
    if (lstat(base.c_str(), &st) != 0) {
        error = "cannot use " + base + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = "will not use " + base + ": it is not a directory of yours";
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(base.c_str(), 0700) != 0) {
        error = "cannot close " + base + " to others: " + strerror(errno);
        return false;
    }
    return true;
}

// Only the host puts things in a session directory, and never a directory.
void RemoveSession(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((path + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// A session whose host has gone without removing it (killed, crashed): its
// "host" file names a process that no longer exists. One without the file
// is never touched: its host may be about to write it.
bool Abandoned(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    std::FILE* f = std::fopen((path + "/host").c_str(), "re");
    if (!f) return false;
    long pid = 0;
    bool read = std::fscanf(f, "%ld", &pid) == 1;
    std::fclose(f);
    return read && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The abandoned session directories in `parent` whose names start with `prefix`.
void RemoveAbandoned(const std::string& parent, const std::string& prefix) {
    DIR* dir = opendir(parent.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0 && Abandoned(parent + "/" + name))
            stale.push_back(parent + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : stale) RemoveSession(path);
}

}  // namespace

bool SessionDirectory::Create(std::string& error) {
    std::string base = BaseDirectory();
    refusal_.clear();
    if (UsableBase(base, refusal_)) {
        RemoveAbandoned(base, "session-");
        return CreateIn(base + "/session-XXXXXX", error);
    }
    std::string parent = BaseParent();
    RemoveAbandoned(parent, FallbackPrefix());
    return CreateIn(parent + "/" + FallbackPrefix() + "XXXXXX", error);
}

bool SessionDirectory::CreateIn(const std::string& pattern, std::string& error) {
    std::string path = pattern;
    if (!mkdtemp(path.data())) {
        error = "cannot create a session directory " + pattern + ": " + strerror(errno);
        return false;
    }
    path_ = path;
    if (std::FILE* f = std::fopen((path_ + "/host").c_str(), "we")) {
        std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
        std::fclose(f);
    }
    return true;
}

void SessionDirectory::Remove() {
    if (path_.empty()) return;
    RemoveSession(path_);
    path_.clear();
}

}  // namespace host
