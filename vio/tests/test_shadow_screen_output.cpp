// What the shadow screen writes to the user's terminal: the first frame
// draws everything, later frames only the run of each row that changed, and
// cells written again unchanged write nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "testsupport/pty_pair.h"
#include "vio/shadow_screen.h"
#include "vio/tty.h"

namespace {

// Standard output is a pseudo-terminal taken over as the user's terminal
// while the object lives; the test reads what reaches it.
class TerminalCapture {
public:
    TerminalCapture() : saved_(dup(STDOUT_FILENO)) {
        if (pty_.master() < 0) return;
        fcntl(pty_.master(), F_SETFL, fcntl(pty_.master(), F_GETFL) | O_NONBLOCK);
        dup2(pty_.slave(), STDOUT_FILENO);
        tty::Enter();
        Take();  // the take-over itself
    }
    ~TerminalCapture() {
        tty::Leave();
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    TerminalCapture(const TerminalCapture&) = delete;
    TerminalCapture& operator=(const TerminalCapture&) = delete;

    bool Ready() const { return pty_.master() >= 0; }
    // What reached the terminal since the last call: read until it has been
    // quiet for a moment, as a pseudo-terminal passes its bytes on a little later.
    std::string Take() {
        std::string taken;
        char buffer[4096];
        for (pollfd p{pty_.master(), POLLIN, 0}; poll(&p, 1, 100) > 0;) {
            ssize_t n = read(pty_.master(), buffer, sizeof buffer);
            if (n <= 0) break;
            taken.append(buffer, static_cast<std::size_t>(n));
        }
        return taken;
    }

private:
    testsupport::PtyPair pty_;
    int saved_;
};

const std::string kMoveHome = "\x1b[1;1H";  // the cursor, at the top-left, put back after a frame
const std::string kYellowOnBlue = "\x1b[0;93;44m";
const std::string kGreyOnBlack = "\x1b[0;37;40m";

TEST(ShadowScreenOutput, OnlyTheRunThatChangedIsWritten) {
    std::string first, changed, unchanged, acrossRows;
    {
        TerminalCapture out;
        ASSERT_TRUE(out.Ready());
        ShadowScreen screen(25, 80, true);
        screen.Flush();
        first = out.Take();

        // Two new cells with three old ones between them: one run from the first to the last.
        const VIOCELL cells[] = {{'X', 0x1E}, {' ', 0x07}, {' ', 0x07}, {' ', 0x07}, {'Y', 0x1E}};
        screen.Write(cells, 5, 2, 5);
        screen.Flush();
        changed = out.Take();

        screen.Write(cells, 5, 2, 5);
        screen.Flush();
        unchanged = out.Take();

        // The last cell of row 3 and all of row 4.
        screen.Fill(VIOCELL{'-', 0x07}, 81, 3, 79);
        screen.Flush();
        acrossRows = out.Take();
    }
    ASSERT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears the terminal";
    for (unsigned row = 1; row <= 25; ++row) {
        const std::string move = "\x1b[" + std::to_string(row) + ";1H" + (row == 1 ? kGreyOnBlack : "");
        EXPECT_NE(first.find(move + std::string(80, ' ')), std::string::npos)
            << "and draws all of row " << row;
    }

    EXPECT_EQ(changed,
              "\x1b[3;6H" + kYellowOnBlue + "X" + kGreyOnBlack + "   " + kYellowOnBlue + "Y" + kMoveHome);
    EXPECT_EQ(unchanged, "");
    EXPECT_EQ(acrossRows, "\x1b[4;80H" + kGreyOnBlack + "-" + "\x1b[5;1H" + std::string(80, '-') + kMoveHome);
}

}  // namespace
