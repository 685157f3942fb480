// Whether a file of settings may be believed. A comm.ini names the programs
// a session starts and a key file the bytes a key sends, so a file that
// another user owns, or may write or replace, could make the suite do what
// they want as whoever runs it; like ssh with its configuration, every
// reader of such files refuses one of those instead of reading it.
#pragma once

#include <string>

namespace corelib {

// "" when `path` may be read: it (and the file a link leads to) belongs to
// the user or to root and neither group nor others may write to it, and the
// same holds for the directory that holds it, unless that directory is
// sticky (as /tmp is: there nobody else may remove or rename the file).
// Otherwise one line that names the file and says why it is refused. A file
// that does not exist is no danger and gives "".
std::string UntrustedFileReason(const std::string& path);

// The same for a directory that files are read or loaded from (a place of
// settings, the protocol modules): it and the directory that holds it (also
// where a link leads) belong to the user or to root, and others may write to
// neither unless it is sticky. "" or one line, as above; a missing
// directory gives "".
std::string UntrustedDirectoryReason(const std::string& directory);

}  // namespace corelib
