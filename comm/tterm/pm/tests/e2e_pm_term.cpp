// The windowed terminals end to end: kaltrix runs a program on a
// pseudo-terminal and starts pmvtterm or pmbbsterm on a virtual X display
// of the test's own (Xvfb); what the program writes must appear in the
// window, keys typed into it (xdotool) must reach the program through the
// key program, a paste from the desktop clipboard (xclip) must reach it
// unchanged, resizing the window must reach it as the line's new size, and
// the session must end with exit code 0 when the program ends or the window
// is closed.
#include <gtest/gtest.h>

#include <QImage>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "comm/tterm/pm/tests/pm_session.h"

namespace {

using namespace std::chrono_literals;
using termpm_e2e::Options;
using termpm_e2e::PMSession;
using termpm_e2e::WaitFor;
using testsupport::Bin;
using testsupport::ReadFile;

TEST_F(PMSession, AnAnsiScreenShowsAsCellsAndTheProgramsEndClosesTheWindow) {
    // Row 3 (from 1): "Box" then a red block over columns 11-15; a box below.
    Start({"--term", "PM ANSI"},
          "printf '\\033[2J\\033[3;1HBox\\033[3;11H\\033[41m     \\033[0m\\033[5;1H"
          "\\342\\224\\214\\342\\224\\200\\342\\224\\220\\r\\n\\342\\224\\224\\342\\224\\200\\342\\224\\230\\"
          "r\\n'; "
          "touch ready; while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmbbsterm");
    ASSERT_FALSE(window.empty()) << Log();
    std::this_thread::sleep_for(500ms);

    // The picture: the red cells are where the model has them.
    const QImage image = Grab(window);
    ASSERT_FALSE(image.isNull());
    const int cell = image.width() / 80;
    QRect red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0xAA, 0, 0)) red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red.left(), 10 * cell);
    EXPECT_EQ(red.width(), 5 * cell);
    const int top = ScreenTop(image);
    EXPECT_EQ(red.top() - top, 2 * red.height()) << "the third row";

    // The model: everything selected and copied to the desktop clipboard.
    Focus(window);
    Keys({"ctrl+slash", "ctrl+Insert"});
    std::string copied;
    WaitFor([&] {
        copied = Tool({"xclip", "-o", "-selection", "clipboard"});
        return !copied.empty();
    });
    std::istringstream lines(copied);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 6u) << copied;
    EXPECT_EQ(rows[2], "Box");
    EXPECT_EQ(rows[4], "\u250c\u2500\u2510");
    EXPECT_EQ(rows[5], "\u2514\u2500\u2518");

    // A drag with the mouse over "Box" selects just that word.
    const int cellHeight = red.height();
    const std::string y = std::to_string(top + 2 * cellHeight + cellHeight / 2);
    Tool({"xdotool", "mousemove", "--window", window, std::to_string(cell / 2), y, "mousedown", "1",
          "mousemove", "--window", window, std::to_string(2 * cell + cell / 2), y, "mouseup", "1"});
    Keys({"ctrl+Insert"});
    EXPECT_TRUE(WaitFor([&] {
        return Tool({"xclip", "-o", "-selection", "clipboard"}) == "Box";
    })) << Tool({"xclip", "-o", "-selection", "clipboard"});

    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_TRUE(Tool({"xdotool", "search", "--name", "^pmbbsterm$"}).empty()) << "the window has closed";
}

TEST_F(PMSession, TypedKeysReachTheProgramThroughTheKeyProgram) {
    // Cursor keys in application mode (DECCKM), so Up is ESC O A.
    Start({"--term", "pmvtterm"},
          "stty raw -echo; printf '\\033[?1h'; sleep 0.5; touch ready; head -c 7 > keys.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Keys({"a", "b", "Up", "BackSpace", "Return"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "keys.out"), "ab\x1bOA\x7f\r");
}

TEST_F(PMSession, AnExecuteRexxKeyRunsItsMacroFromTheMacroSpaceOnTheLine) {
    // A key program of the user's own, found before the installed one: F2
    // runs hello.rex. Linking saves the macro in vt100.kms beside it, and
    // the file is then changed: the key runs what the macro space holds.
    const std::filesystem::path user = UserPlace();
    testsupport::WriteFile(user / "vt100.map",
                           "KeyBlock 1\nkey ScanCode 60 {ExecuteRexx(\"hello.rex\")}\n}\n");
    testsupport::WriteFile(user / "hello.rex", "call CommSend 'hello from rexx' || '0d'x\n");
    testsupport::RunOptions inDir;
    inDir.cwd = user;
    ASSERT_EQ(testsupport::RunProgram({Bin("kmapc"), "vt100"}, inDir).ExitCode(), 0);
    ASSERT_EQ(testsupport::RunProgram({Bin("kmaplink"), "vt100"}, inDir).ExitCode(), 0);
    ASSERT_TRUE(testsupport::Exists(user / "vt100.kms"));
    testsupport::WriteFile(user / "hello.rex", "call CommSend 'changed' || '0d'x\n");

    Start({"--term", "pmvtterm"}, "stty raw -echo; sleep 0.5; touch ready; head -c 16 > macro.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Keys({"F2"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "macro.out"), "hello from rexx\r");
}

TEST_F(PMSession, APasteFromTheDesktopClipboardReachesTheLineUnchanged) {
    std::string text;
    for (int i = 0; text.size() < 5000; ++i)
        text += "line " + std::to_string(i) + " of the paste ~!@#$%^&*() ";
    text.resize(5000);
    testsupport::WriteFile(dir_ / "clip.txt", text);
    clipboardOwner_ = std::make_unique<testsupport::Child>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i",
                                 (dir_ / "clip.txt").string()},
        Options());
    Start({"--term", "pmvtterm"}, "stty raw -echo; touch ready; head -c 5000 > paste.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Keys({"shift+Insert"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "paste.out"), text);
}

TEST_F(PMSession, ResizingTheWindowResizesTheLine) {
    Start({"--term", "pmvtterm"},
          "trap 'stty size > size.out' WINCH; touch ready; while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    const QImage before = Grab(window);
    const int cellWidth = before.width() / 80;
    Tool({"xdotool", "windowsize", "--sync", window, std::to_string(cellWidth * 100),
          std::to_string(before.height() / 24 * 30)});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "size.out").find(" 100") != std::string::npos; }))
        << ReadFile(dir_ / "size.out") << Log();
    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
}

// The lit lamps of the status bar's LEDs: the bounds of their bright green.
QRect LitLamps(const QImage& image) {
    QRect lit;
    for (int y = image.height() - 40; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, std::max(y, 0));
            if (c.green() > 200 && c.red() < 100 && c.blue() < 100) lit |= QRect(x, y, 1, 1);
        }
    return lit;
}

TEST_F(PMSession, TheHostsLedSequencesLightTheStatusBarsLeds) {
    Start({"--term", "pmvtterm"},
          "touch ready; while [ ! -e one ]; do sleep 0.1; done; printf '\\033[1q'; touch lit1; "
          "while [ ! -e four ]; do sleep 0.1; done; printf '\\033[0;4q'; touch lit4; "
          "while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(LitLamps(Grab(window)).isEmpty()) << "all LEDs start off";

    testsupport::WriteFile(dir_ / "one", "");
    ASSERT_TRUE(Ready("lit1"));
    QRect first;
    ASSERT_TRUE(WaitFor([&] { return !(first = LitLamps(Grab(window))).isEmpty(); }));
    EXPECT_LE(first.width(), 15) << "one lamp";

    testsupport::WriteFile(dir_ / "four", "");
    ASSERT_TRUE(Ready("lit4"));
    QRect fourth;
    ASSERT_TRUE(WaitFor([&] {
        fourth = LitLamps(Grab(window));
        return !fourth.isEmpty() && fourth != first;
    }));
    EXPECT_LE(fourth.width(), 15) << "LED 1 went off with ESC [0q, only LED 4 is lit";
    EXPECT_GT(fourth.left(), first.right() + 2 * 15) << "LED 4 is the rightmost, three lamps on from LED 1";

    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
}

TEST_F(PMSession, AClosedTcpLineStaysOnTheScreenUntilAKey) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<std::string> argv = {Bin("kaltrix"),
                                     "--log",
                                     (dir_ / "kaltrix.log").string(),
                                     "--term",
                                     "pmvtterm",
                                     "--tcp",
                                     "127.0.0.1:" + std::to_string(ntohs(address.sin_port))};
    testsupport::ChildOptions options = Options(nullFd_);
    options.cwd = dir_.path().string();
    comm_ = std::make_unique<testsupport::Child>(argv, options);
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    ASSERT_GE(peer, 0);
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_EQ(write(peer, "bye\r\n", 5), 5);
    close(peer);
    EXPECT_FALSE(Ended(1500ms)) << "the window waits for a key after the line has gone";
    Focus(window);
    Keys({"space"});
    EXPECT_EQ(Ended(), 0) << Log();
}

TEST_F(PMSession, WithoutAWindowManagerAltXAfterADialogStillEndsTheSession) {
    Start({"--term", "pmvtterm"}, "stty raw -echo; touch ready; cat > typed.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Keys({"alt+u"});
    ASSERT_FALSE(Window("Upload").empty()) << Log();
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor([&] { return Tool({"xdotool", "search", "--onlyvisible", "--name", "^Upload$"}).empty(); }));
    Keys({"alt+x"});
    EXPECT_EQ(Ended(), 0) << "Alt+X ended the session: " << ReadFile(dir_ / "typed.out") << Log();
    EXPECT_EQ(ReadFile(dir_ / "typed.out"), "") << "and nothing reached the line";
}

TEST_F(PMSession, AcceleratorsAskForTheRexxControlAndEndTheSessionAndADesktopStartGetsTheWindow) {
    Start({}, "touch ready; sleep 60");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << "without --term and without a terminal, kaltrix starts pmvtterm\n" << Log();
    Focus(window);
    Keys({"alt+m"});
    EXPECT_TRUE(WaitFor([&] { return Log().find("asks for the REXX control") != std::string::npos; }))
        << Log();
    EXPECT_FALSE(Window("REXX Control").empty()) << Log();
    Focus(window);
    Keys({"alt+x"});
    EXPECT_EQ(Ended(), 0) << Log();
}

// A flood: every line reaches the window, a key typed while one pours in is
// answered, and closing the window in the middle of one ends the session.
TEST_F(PMSession, AFloodArrivesWholeAKeyIsAnsweredDuringOneAndClosingEndsIt) {
    Start({"--term", "PM ANSI"},
          "exec 3<&0; touch ready; seq 1 200000; stty raw -echo; printf 'marker\\033[6n'; "
          "head -c 7 > report.out; while [ ! -e go ]; do sleep 0.1; done; "
          "(head -c 1 <&3 > key.out) & touch flooding; exec yes flood");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmbbsterm");
    ASSERT_FALSE(window.empty()) << Log();
    // The position report comes once the window has taken every byte before it.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(dir_ / "report.out").size() == 7; })) << Log();
    EXPECT_EQ(ReadFile(dir_ / "report.out"), "\x1b[24;7R");
    Focus(window);
    Keys({"ctrl+slash", "ctrl+Insert"});
    std::vector<std::string> rows;
    WaitFor([&] {
        std::istringstream lines(Tool({"xclip", "-o", "-selection", "clipboard"}));
        rows.clear();
        for (std::string line; std::getline(lines, line);) rows.push_back(line);
        return rows.size() >= 24;
    });
    ASSERT_EQ(rows.size(), 24u) << Log();
    EXPECT_EQ(rows[0], "199978");
    EXPECT_EQ(rows[22], "200000");
    EXPECT_EQ(rows[23], "marker");

    testsupport::WriteFile(dir_ / "go", "");
    ASSERT_TRUE(Ready("flooding"));
    Keys({"k"});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "key.out") == "k"; }))
        << "the key reached the line";
    // The window manager's close (it takes the window over as it starts).
    ASSERT_TRUE(StartWindowManager());
    ASSERT_TRUE(Managed(window));
    Focus(window);
    Keys({"alt+F4"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_TRUE(Tool({"xdotool", "search", "--name", "^pmbbsterm$"}).empty()) << "the window has closed";
}

}  // namespace
