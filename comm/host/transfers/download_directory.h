// Where a session's downloads go: the directory --download-dir names, else
// "DownloadLoc" of comm.ini, else the user's download directory
// (XDG_DOWNLOAD_DIR, else ~/Downloads). Never the directory comm was started
// in, where settings and programs would be looked for.
#pragma once

#include <string>

namespace host {

struct DownloadDirectory {
    std::string path;     // absolute
    bool chosen = false;  // named by the user, not the user's download directory
};

// `option` is --download-dir's value, `profileValue` "DownloadLoc"'s; empty
// when not given.
DownloadDirectory ChooseDownloadDirectory(const std::string& option, const std::string& profileValue);

// "" when downloads can go into `directory`, else why not. A directory the
// user chose must be there; the user's own download directory is made when
// it is missing, private (0700), with any missing directories above it.
std::string PrepareDownloadDirectory(const DownloadDirectory& directory);

}  // namespace host
