// The windowed terminal as a desktop user lives in it, through kaltrix on a
// virtual X display with a window manager (openbox): the selection copies
// the words chosen or nothing while output scrolls, and sets PRIMARY; the
// text keeps to the cell grid at several sizes; function keys, Alt and Ctrl
// with arrows reach the line as the key tables say; a program that asks for
// the mouse gets its reports (mc, whose -x asks for them whatever TERM says); OSC 0 sets the window's title; and the
// window tells the window manager its cells and its name; the host's status
// window stands centred over the terminal and above it.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>
#include <string>
#include <vector>

#include "comm/tterm/pm/tests/pm_session.h"
#include "corelib/profile.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"

namespace {

using namespace std::chrono_literals;
using termpm_e2e::WaitFor;
using testsupport::ReadFile;

class PMDesktop : public termpm_e2e::PMSession {
protected:
    // Wide enough for 80 columns of a 20-point font.
    PMDesktop() : PMSession("1920x1200x24") {}
    void SetUp() override {
        PMSession::SetUp();
        ASSERT_TRUE(StartWindowManager()) << "openbox did not start";
    }
    std::string Primary() { return Tool({"xclip", "-o", "-selection", "primary"}); }
    std::string Clipboard() { return Tool({"xclip", "-o", "-selection", "clipboard"}); }
    std::string Property(const std::string& window, const std::string& name) {
        return Tool({"xprop", "-id", window, name});
    }
    // The window's grid: its cell size from the window manager's size hints.
    QSize CellSize(const std::string& window) {
        std::istringstream hints(Property(window, "WM_NORMAL_HINTS"));
        for (std::string line; std::getline(hints, line);) {
            int w = 0, h = 0;
            if (std::sscanf(line.c_str(), " program specified resize increment: %d by %d", &w, &h) == 2)
                return QSize(w, h);
        }
        return {};
    }
    // Drags with the first button from one cell to another (from 0, the
    // view's top-left cell), the view starting `top` pixels into the window.
    void Drag(const std::string& window, QSize cell, int top, QPoint from, QPoint to) {
        auto x = [&](QPoint c) { return std::to_string(c.x() * cell.width() + cell.width() / 2); };
        auto y = [&](QPoint c) { return std::to_string(top + c.y() * cell.height() + cell.height() / 2); };
        Tool({"xdotool", "mousemove", "--window", window, x(from), y(from), "mousedown", "1", "mousemove",
              "--window", window, x(to), y(to), "mouseup", "1"});
    }
};

TEST_F(PMDesktop, TheSelectionCopiesTheWordsChosenOrNothingWhileOutputScrolls) {
    Start({"--term", "pmvtterm"},
          "printf '\\033[2J\\033[Hone two three four\\r\\nalpha bravo charlie\\r\\n'; touch ready; "
          "while [ ! -e more ]; do sleep 0.1; done; i=0; while [ $i -lt 40 ]; do echo line $i; i=$((i+1)); "
          "done; touch scrolled; while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    const QSize cell = CellSize(window);
    ASSERT_TRUE(cell.isValid()) << Property(window, "WM_NORMAL_HINTS");
    const int top = ScreenTop(Grab(window));
    Drag(window, cell, top, {6, 1}, {18, 1});
    EXPECT_TRUE(WaitFor([&] { return Primary() == "bravo charlie"; })) << "a drag sets PRIMARY: " << Primary();

    testsupport::WriteFile(dir_ / "more", "");
    ASSERT_TRUE(Ready("scrolled"));
    Focus(window);
    Keys({"ctrl+Insert"});
    std::string copied;
    WaitFor([&] { return !(copied = Clipboard()).empty(); }, 3s);
    EXPECT_TRUE(copied == "bravo charlie" || copied.empty()) << "never other text: " << copied;

    // Ctrl+Shift+V pastes, the middle button pastes PRIMARY.
    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
}

TEST_F(PMDesktop, KeysReachTheLineAsTheKeyTablesSay) {
    Start({"--term", "pmvtterm"}, "stty raw -echo; touch ready; head -c 67 > keys.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Keys({"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "alt+b", "ctrl+Left",
          "shift+F5"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "keys.out"),
              "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"
              "\x1b" "b\x1b[1;5D\x1b[15;2~");
}

TEST_F(PMDesktop, AfterAMenuIsLeftWithEscTheNextEscReachesTheLine) {
    Start({"--term", "pmvtterm"}, "stty raw -echo; touch ready; head -c 2 > esc.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    Focus(window);
    Tool({"xdotool", "mousemove", "--window", window, "20", "8", "click", "1"});  // the Transfer menu
    Keys({"Escape", "Escape", "x"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "esc.out"), "\x1bx");
}

TEST_F(PMDesktop, AProgramThatAsksForTheMouseGetsItsReportsAndShiftStillSelects) {
    Start({"--term", "pmvtterm"},
          "stty raw -echo; printf 'pick\\033[?1000h\\033[?1006h'; touch ready; head -c 18 > mouse.out");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    const QSize cell = CellSize(window);
    const int top = ScreenTop(Grab(window));
    // Shift selects, as in xterm, and sends nothing.
    Tool({"xdotool", "keydown", "shift"});
    Drag(window, cell, top, {0, 0}, {3, 0});
    Tool({"xdotool", "keyup", "shift"});
    EXPECT_TRUE(WaitFor([&] { return Primary() == "pick"; })) << Primary();
    // A click on the cell of column 5, row 3: press and release.
    Tool({"xdotool", "mousemove", "--window", window, std::to_string(4 * cell.width() + 2),
          std::to_string(top + 2 * cell.height() + 2), "click", "1"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "mouse.out"), "\x1b[<0;5;3M\x1b[<0;5;3m");
}

TEST_F(PMDesktop, McTakesAClickOnItsQuitButton) {
    Start({"--term", "pmvtterm"},
          "touch ready; while [ ! -e go ]; do sleep 0.1; done; HOME=$PWD mc -u -x; touch mc-ended; sleep 60");
    ASSERT_TRUE(Ready());
    // Found while it has its own name: mc names it itself (OSC 2).
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    const QSize cell = CellSize(window);
    const int top = ScreenTop(Grab(window));
    ASSERT_GE(top, 0);
    testsupport::WriteFile(dir_ / "go", "");
    // mc's button bar is the bottom row, "10Quit" its last label.
    const int y = top + 23 * cell.height() + cell.height() / 2;
    ASSERT_TRUE(WaitFor([&] { return Grab(window).pixelColor(78 * cell.width(), y) != QColor(0, 0, 0); }))
        << "mc draws its button bar";
    Tool({"xdotool", "mousemove", "--window", window, std::to_string(77 * cell.width()), std::to_string(y),
          "click", "1"});
    // mc may ask whether to quit: Enter says yes.
    if (!WaitFor([&] { return testsupport::Exists(dir_ / "mc-ended"); }, 3s)) {
        Focus(window);
        Keys({"Return"});
    }
    EXPECT_TRUE(WaitFor([&] { return testsupport::Exists(dir_ / "mc-ended"); })) << "mc took the click";
}

TEST_F(PMDesktop, TheWindowIsNamedByTheLineAndForTheDesktop) {
    Start({"--term", "pmvtterm"},
          "touch ready; while [ ! -e title ]; do sleep 0.1; done; printf '\\033]0;hello\\007'; "
          "while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string window = Window("pmvtterm");
    ASSERT_FALSE(window.empty()) << Log();
    EXPECT_NE(Property(window, "WM_CLASS").find("\"pmvtterm\", \"pmvtterm\""), std::string::npos)
        << Property(window, "WM_CLASS");
    EXPECT_NE(Property(window, "_NET_WM_ICON").find("128 x 128"), std::string::npos) << "the icon's sizes";
    const std::string hints = Property(window, "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("resize increment"), std::string::npos) << hints;
    EXPECT_NE(hints.find("base size"), std::string::npos) << hints;
    testsupport::WriteFile(dir_ / "title", "");
    EXPECT_TRUE(WaitFor([&] { return Property(window, "_NET_WM_NAME").find("\"hello\"") != std::string::npos; }))
        << Property(window, "_NET_WM_NAME");
    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
}

TEST_F(PMDesktop, TheStatusWindowStandsCentredOverTheTerminalAndStaysAboveIt) {
    const std::vector<uint8_t> bytes = testsupport::RandomBytes(1500000, 7);
    testsupport::WriteFile(dir_ / "board.bin", bytes);
    std::filesystem::create_directory(dir_ / "down");
    Start({"--term", "pmvtterm", "--download-dir", (dir_ / "down").string()},
          "touch ready; while [ ! -e go ]; do sleep 0.1; done; " + testsupport::Bin("termpm_paced_line") +
              " 200000 sz board.bin; sleep 60");
    ASSERT_TRUE(Ready());
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    testsupport::WriteFile(dir_ / "go", "");
    const std::string box = Window("Zmodem Receive");
    ASSERT_FALSE(box.empty()) << Log();
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(terminal));
    EXPECT_TRUE(WaitFor([&] { return Property(box, "WM_TRANSIENT_FOR").find(hex) != std::string::npos; }))
        << Property(box, "WM_TRANSIENT_FOR") << " for " << hex;
    const std::vector<int> over = Geometry(terminal);
    const std::vector<int> own = Geometry(box);
    EXPECT_NEAR(own[0] + own[2] / 2, over[0] + over[2] / 2, 40) << "centred across";
    EXPECT_NEAR(own[1] + own[3] / 2, over[1] + over[3] / 2, 40) << "and down";

    // A click on the terminal brings it forward, but not over the status window.
    Tool({"xdotool", "mousemove", "--window", terminal, "20", "100", "click", "1"});
    std::string stacking;
    EXPECT_TRUE(WaitFor([&] {
        stacking = Tool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
        char boxHex[32];
        std::snprintf(boxHex, sizeof boxHex, "0x%lx", std::stoul(box));
        const std::size_t t = stacking.find(hex), b = stacking.find(boxHex);
        return t != std::string::npos && b != std::string::npos && b > t;
    })) << stacking;
}

// The view's pixels at a font size: the row of 80 M's ends in the last cell
// and the line of box characters below it meets the grid's right edge.
struct GridEdges {
    int lastInk = -1, lineLeft = -1, lineRight = -1;
};

TEST_F(PMDesktop, TheTextMeetsTheGridsRightEdgeAtEverySize) {
    for (int points : {8, 13, 16, 20}) {
        {
            ProfileFile profile((dir_ / "comm.ini").c_str(), 0);
            ASSERT_TRUE(profile.WriteString("pmvtterm", "Font", "DejaVu Sans Mono"));
            ASSERT_TRUE(profile.WriteInt("pmvtterm", "FontSize", points));
        }
        Start({"--term", "pmvtterm"},
              "printf '\\033[2J\\033[H'; i=0; while [ $i -lt 80 ]; do printf M; i=$((i+1)); done; "
              "printf '\\033[2;1H\\033(0'; i=0; while [ $i -lt 80 ]; do printf q; i=$((i+1)); done; "
              "printf '\\033(B\\033[5;1H'; touch ready; while [ ! -e done ]; do sleep 0.1; done");
        ASSERT_TRUE(Ready()) << points;
        const std::string window = Window("pmvtterm");
        ASSERT_FALSE(window.empty()) << Log();
        const QSize cell = CellSize(window);
        ASSERT_TRUE(cell.isValid()) << points;
        GridEdges edges;
        ASSERT_TRUE(WaitFor([&] {
            const QImage image = Grab(window);
            const int top = ScreenTop(image);
            if (top < 0) return false;
            edges = {};
            for (int x = 0; x < image.width(); ++x)
                for (int y = top; y < top + 2 * cell.height(); ++y)
                    if (image.pixelColor(x, y) != QColor(0, 0, 0)) {
                        if (y < top + cell.height()) {
                            edges.lastInk = x;
                        } else {
                            if (edges.lineLeft < 0) edges.lineLeft = x;
                            edges.lineRight = x;
                        }
                    }
            return edges.lineRight > 0 && edges.lastInk > 0;
        })) << points;
        EXPECT_EQ(edges.lineLeft, 0) << points << " pt";
        EXPECT_EQ(edges.lineRight, 80 * cell.width() - 1) << points << " pt: the line meets the grid's edge";
        EXPECT_GE(edges.lastInk, 79 * cell.width()) << points << " pt: the 80th M is in the 80th cell";
        EXPECT_LE(edges.lastInk, edges.lineRight) << points << " pt: and not past the grid";
        testsupport::WriteFile(dir_ / "done", "");
        EXPECT_EQ(Ended(), 0) << Log();
        std::filesystem::remove(dir_ / "done");
        std::filesystem::remove(dir_ / "ready");
    }
}

}  // namespace
