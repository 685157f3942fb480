/*
 * Asks the kernel for the peer's credentials and treats a failed or short answer as a refusal.
 */
#include "corelib/pipe_peer.h"

#include <sys/socket.h>

namespace corelib {

bool PeerUidAllowed(int fd, uid_t uid) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
    return peer.uid == uid;
}

}  // namespace corelib
