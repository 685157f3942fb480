/*
 * Opens a pseudo-terminal pair and owns both ends until each is closed, by the test or by the
 * destructor.
 */
#include "testsupport/pty_pair.h"

#include <fcntl.h>
#include <initializer_list>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

PtyPair::PtyPair() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    for (int fd : {master_, slave_}) {
        termios mode{};
        tcgetattr(fd, &mode);
        // Without raw mode the terminal would echo input and translate line ends, changing the
        // bytes carried.
        cfmakeraw(&mode);
        tcsetattr(fd, TCSANOW, &mode);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

PtyPair::~PtyPair() {
    CloseSlave();
    CloseMaster();
}

void PtyPair::CloseSlave() {
    if (slave_ >= 0) close(slave_);
    // The -1 makes a second close, such as the destructor's, do nothing.
    slave_ = -1;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

}  // namespace testsupport
