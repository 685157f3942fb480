// Opening a file that must be a regular file whatever its name has become,
// for names that someone else may have prepared (received files, logs): a
// symbolic link is not followed, a FIFO or a device never blocks the open
// nor becomes the controlling terminal, and anything but a regular file is
// closed again at once.
#pragma once

#include <string>
#include <sys/types.h>

namespace corelib {

// flags and mode as for open(2); O_NOFOLLOW, O_NOCTTY and O_CLOEXEC are
// added, and O_NONBLOCK for the open only. A descriptor, or -1 with `why`
// saying what is wrong ("it is a symbolic link", "it is not a regular
// file", or the system's text).
int OpenRegularFile(const std::string& path, int flags, mode_t mode, std::string& why);

}  // namespace corelib
