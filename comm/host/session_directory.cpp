#include "host/session_directory.h"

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

std::string BaseDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/kaltrix";
    return "/tmp/kaltrix-" + std::to_string(getuid());
}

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

void RemoveAbandoned(const std::string& base) {
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind("session-", 0) == 0 && Abandoned(base + "/" + name))
            stale.push_back(base + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : stale) RemoveSession(path);
}

}  // namespace

bool SessionDirectory::Create(std::string& error) {
    std::string base = BaseDirectory();
    if (!UsableBase(base, error)) return false;
    RemoveAbandoned(base);
    std::string pattern = base + "/session-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a session directory in " + base + ": " + strerror(errno);
        return false;
    }
    path_ = pattern;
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
