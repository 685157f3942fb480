/*
 * Makes a private directory for one session under a per-user base directory, and deletes it again
 * with its contents. Create checks the base before using it and sets path_ only on success, so
 * Remove does nothing after a failed Create or a second call.
 */
#include "host/SessionDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // lstat does not follow a symbolic link, so a link in place of the base fails the directory
    // test below.
    if (lstat(base.c_str(), &st) != 0) {
        error = "cannot use " + base + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = "will not use " + base + ": it is not a directory of yours";
        return false;
    }
    // Any group or other permission bit triggers the chmod: 0755 & 077 leaves 055.
    if ((st.st_mode & 077) != 0 && chmod(base.c_str(), 0700) != 0) {
        error = "cannot close " + base + " to others: " + strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool SessionDirectory::Create(std::string& error) {
    std::string base = BaseDirectory();
    if (!UsableBase(base, error)) return false;
    std::string pattern = base + "/session-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, which then holds the real name.
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a session directory in " + base + ": " + strerror(errno);
        return false;
    }
    path_ = pattern;
    return true;
}

void SessionDirectory::Remove() {
    if (path_.empty()) return;
    // Only the host puts things here, and never a directory.
    if (DIR* dir = opendir(path_.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
        }
        closedir(dir);
    }
    // rmdir removes only an empty directory, hence the unlinking first.
    rmdir(path_.c_str());
    path_.clear();
}
