#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/pipes.h"

namespace corelib {
namespace {

std::string ChosenDirectory() {
    const char* session = std::getenv("KALTRIX_PIPE_DIR");
    if (session && session[0]) return session;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0]) return std::string(runtime) + "/kaltrix";
    return "/tmp/kaltrix-" + std::to_string(geteuid());
}

// Our own directory, closed to everyone else; a directory another user made
// (say in /tmp, ahead of us) is never used.
bool MakeSafe(const std::string& directory) {
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    return (info.st_mode & 077) == 0 || chmod(directory.c_str(), 0700) == 0;
}

}  // namespace

const char* PipeDirectory() {
    thread_local std::string directory;
    directory = ChosenDirectory();
    if (!MakeSafe(directory)) directory.clear();
    return directory.c_str();
}

}  // namespace corelib
