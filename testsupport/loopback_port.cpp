/*
 * Binds a loopback socket without naming a port, then asks the kernel which one it chose, so that
 * tests running side by side do not collide.
 */
#include "testsupport/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

int ListenOnLoopback(unsigned short& port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(s, 1) != 0) {
        close(s);
        return -1;
    }
    // The port is written only on success; after a failure the caller's value is unchanged.
    port = ntohs(address.sin_port);
    return s;
}

}  // namespace testsupport
