// The peer check of both pipe ends: a pipe connects only processes of one
// user, whoever else can reach the socket file.
#pragma once

#include <sys/types.h>

namespace corelib {

// True when the process at the other end of the connected socket runs as uid.
bool PeerUidAllowed(int fd, uid_t uid);

}  // namespace corelib
