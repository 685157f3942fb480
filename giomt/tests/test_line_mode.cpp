// The line's raw mode, which a program on the other side of a
// pseudo-terminal may change while it sets up its own.
#include "giomt/line.h"
#include "testsupport/pty_pair.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

// sz on the master sets its modes, which on a pseudo-terminal are the
// slave's: XON/XOFF and break handling, as it does once it has our ZRINIT.
TEST(GiomtLine, TheTransferModeIsPutBackWhenThePeerChangedIt) {
    testsupport::PtyPair pty;
    giomt::Line line(pty.slave(), pty.slave(), 0);
    ASSERT_TRUE(line.Prepare());
    termios peer{};
    ASSERT_EQ(tcgetattr(pty.master(), &peer), 0);
    peer.c_iflag |= IXON | BRKINT;
    ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &peer), 0);
    termios now{};
    ASSERT_EQ(tcgetattr(pty.slave(), &now), 0);
    ASSERT_TRUE(now.c_iflag & IXON) << "the master's modes are the slave's";
    line.KeepTransferMode();
    ASSERT_EQ(tcgetattr(pty.slave(), &now), 0);
    EXPECT_FALSE(now.c_iflag & (IXON | BRKINT));
    EXPECT_FALSE(now.c_lflag & (ICANON | ECHO | ISIG));
}

}  // namespace
