// Transfers inside a session, end to end as a user sees them: kaltrix runs a
// shell on its line that starts lrzsz's sz, viovtterm shows the session in a
// tmux pane, and the automatic download lands the file; the screen before
// and after the transfer is intact and tells the outcome; Esc aborts.
#include "transfer_pane.h"

namespace {

using namespace std::chrono_literals;

TEST_F(TransferPane, AutomaticZmodemDownloadLandsWholeAndTheScreenGoesOn) {
    std::string sent = Offer("board.bin", 300000);
    // The shell's next line follows sz at once, often in the same read as
    // the session's last bytes.
    Start("echo before-the-transfer; sz board.bin; echo after-the-transfer $?; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }));
    EXPECT_EQ(testsupport::ReadFile(downloads_ / "board.bin"), sent);
    std::string screen = Screen();
    EXPECT_NE(screen.find("before-the-transfer\n"), std::string::npos);
    EXPECT_NE(screen.find("[ZModem Receive: completed"), std::string::npos);
    EXPECT_NE(screen.find("after-the-transfer 0"), std::string::npos);
    // Nothing of the protocol's own bytes shows: the Zmodem start and its
    // headers would show as runs of asterisks and hex digits.
    EXPECT_EQ(screen.find("**"), std::string::npos);
    EXPECT_EQ(screen.find("B00"), std::string::npos);
    EXPECT_LT(screen.find("before-the-transfer"), screen.find("[ZModem Receive"));
}

TEST_F(TransferPane, EscAbortsTheDownloadOnBothSidesAndTheSessionGoesOn) {
    Offer("huge.bin", 128u << 20);
    Start("sz huge.bin; echo $? > sz.code; exec cat");
    // Under way, and the status box tells how far, twice a second.
    ASSERT_TRUE(WaitFor(
        [&] { return ScreenHas("huge.bin") && ScreenHas("134217728 bytes") && ScreenHas(" CPS"); }));
    EXPECT_TRUE(ScreenHas("Esc aborts"));
    ExpectEscAbortsAndTheSessionGoesOn();
}

// What the board's shell writes once the aborted sender has given up reaches
// the screen at once, though it comes right behind the sender's last data;
// none of that data shows.
TEST_F(TransferPane, AfterAnAbortTheShellsNextLinesShowAndTheSendersTailDoesNot) {
    Offer("huge.bin", 128u << 20);
    Start("sz huge.bin; echo SZ-RC=$?; echo board-prompt; exec cat");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("134217728 bytes") && ScreenHas(" CPS"); }));
    Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("board-prompt"); }));
    std::string screen = Screen();
    std::size_t outcome = screen.find("[ZModem Receive: failed");
    ASSERT_NE(outcome, std::string::npos);
    std::size_t after = screen.find('\n', screen.find(']', outcome));
    // A sender whose last write was lost may leave a few bytes that look
    // like text just before it.
    std::string between = screen.substr(after, screen.find("board-prompt") - after);
    EXPECT_TRUE(between.ends_with("SZ-RC=128\n")) << between;
    EXPECT_LE(between.size(), std::string("\nSZ-RC=128\n").size() + 4) << between;
    Key("typed-after");
    Key("Enter");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("board-prompt\ntyped-after"); }));
}

}  // namespace
