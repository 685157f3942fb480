#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/pipes.h"

namespace corelib {
namespace {

const char* SessionDirectory() {
    const char* session = std::getenv("KALTRIX_PIPE_DIR");
    return session && session[0] ? session : nullptr;
}

std::string DefaultDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0]) return std::string(runtime) + "/kaltrix";
    return "/tmp/kaltrix-" + std::to_string(geteuid());
}

// Our own directory; a directory another user made (say in /tmp, ahead of
// us) or a link is never used.
bool Ours(const std::string& directory, struct stat& info) {
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// The default directory is ours to close to everyone else; the one a session
// names was made by whoever set it, and is used only when nobody else may
// write to it, as it is.
bool Usable(const std::string& directory, bool named) {
    struct stat info;
    if (!Ours(directory, info)) return false;
    if (named) return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return (info.st_mode & 077) == 0 || chmod(directory.c_str(), 0700) == 0;
}

}  // namespace

const char* PipeDirectory() {
    thread_local std::string directory;
    const char* session = SessionDirectory();
    directory = session ? session : DefaultDirectory();
    if (!Usable(directory, session != nullptr)) directory.clear();
    return directory.c_str();
}

}  // namespace corelib
