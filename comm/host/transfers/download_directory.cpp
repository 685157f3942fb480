/*
 * Settles on one path for downloads and then sees that it can be used. ChooseDownloadDirectory
 * records whether the user named the path, and PrepareDownloadDirectory goes by that flag to treat
 * a missing directory as an error or to make it. Failures travel as text, with an empty string for
 * success.
 */
#include "host/transfers/download_directory.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "corelib/user_directories.h"

namespace host {

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a directory counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Absolute(const std::string& path) {
    // A relative path is fixed against the current directory here, so a later change of directory
    // does not move it.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Makes `path` and the directories above it that are missing, each 0700.
std::string MakePrivateDirectory(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::string parent = path.substr(0, slash);
        if (!IsDirectory(parent))
            if (std::string why = MakePrivateDirectory(parent); !why.empty()) return why;
    }
    // EEXIST passes because another process may have made it meanwhile; the check below turns away
    // a plain file of that name.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "the download directory " + path + " cannot be made: " + std::strerror(errno);
    if (!IsDirectory(path)) return "the download directory " + path + " is not a directory";
    return {};
}

}  // namespace

DownloadDirectory ChooseDownloadDirectory(const std::string& option, const std::string& profileValue) {
    if (!option.empty()) return {Absolute(option), true};
    if (!profileValue.empty()) return {Absolute(profileValue), true};
    return {corelib::UserDirectory("DOWNLOAD", "Downloads"), false};
}

std::string PrepareDownloadDirectory(const DownloadDirectory& directory) {
    if (IsDirectory(directory.path)) return {};
    if (directory.chosen) return "the download directory " + directory.path + " is not a directory";
    return MakePrivateDirectory(directory.path);
}

}  // namespace host
