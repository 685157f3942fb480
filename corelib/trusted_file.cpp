#include "corelib/trusted_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace corelib {

namespace {

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool OwnedByUserOrRoot(const struct stat& info) { return info.st_uid == geteuid() || info.st_uid == 0; }

bool OthersMayWrite(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why the directory `directory` lets others change what `path` is; "" when it does not.
std::string DirectoryFault(const std::string& path, const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) != 0) return {};
    if (!OwnedByUserOrRoot(info))
        return "refusing " + path + ": its directory " + directory + " belongs to another user";
    if (OthersMayWrite(info) && !(info.st_mode & S_ISVTX))
        return "refusing " + path + ": others may write to its directory " + directory;
    return {};
}

// Why `path` itself, or the directories that hold it and where it leads,
// let others change it; `stickyWillDo` when a sticky directory open to all
// may be `path` itself.
std::string Fault(const std::string& path, bool stickyWillDo) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return {};
    if (!OwnedByUserOrRoot(info))
        return "refusing " + path + ": it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    if (OthersMayWrite(info) && !(stickyWillDo && (info.st_mode & S_ISVTX)))
        return "refusing " + path + ": group or others may write to it";
    if (std::string fault = DirectoryFault(path, DirectoryOf(path)); !fault.empty()) return fault;
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return {};
    return DirectoryFault(path, DirectoryOf(real));
}

}  // namespace

std::string UntrustedFileReason(const std::string& path) { return Fault(path, false); }

std::string UntrustedDirectoryReason(const std::string& directory) { return Fault(directory, true); }

}  // namespace corelib
