// The text-mode terminals end to end: kaltrix runs a program on a
// pseudo-terminal and starts viovtterm or viobbsterm in a tmux pane of fixed
// size; what the program writes must appear in the pane as the emulation
// draws it, keys typed into the pane must reach the program through the key
// program, and the terminal's local functions (selection and copy, paste,
// scroll-back, quit) must work on the real screen. Each test has a tmux
// server of its own, its socket in the test's private directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/wait_for.h"
#include "testsupport/loopback_listener.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tmux_server.h"
#include "testsupport/vio_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testsupport;

using vio_pane::kBin;
using vio_pane::VioPane;
using vio_pane::WaitFor;

// A stream of text, cursor addressing, erasing, scrolling margins, tabs and
// attributes, as VT100 hosts send it.
std::string Stream() {
    std::string s = "\x1b[2J\x1b[H";
    for (int i = 1; i <= 30; ++i) s += "row " + std::to_string(i) + "\twith a tab\r\n";
    s += "\x1b[5;10Hmiddle\x1b[K\x1b[8;1H\x1b[1Jafter erase above";
    s += "\x1b[10;20r\x1b[20;1H";
    for (int i = 0; i < 4; ++i) s += "scrolled in the region " + std::to_string(i) + "\r\n";
    s += "\x1b[r\x1b[22;30H\x1b[1;31mRED\x1b[0m \x1b[7mreverse\x1b[0m back\bX";
    s += "\x1b[23;1H\x1b[2K\x1b[12;70Hwrap this line at the edge";
    return s;
}

TEST_F(VioPane, StreamAppearsAsTheEmulationDrawsIt) {
    std::ofstream(dir_ / "stream", std::ios::binary) << Stream();
    Start("viovtterm", 24, "cat stream; exec sleep 30");
    StartPlain(24, "cat stream; exec sleep 30", "plain");
    // The start-up hint covers the bottom line for five seconds after the
    // terminal is up, which on a loaded machine may be a while.
    // The screens compared are the ones captured in the wait's last look.
    std::vector<std::string> ours, reference;
    bool same = WaitFor(
        [&] {
            ours = Screen("t");
            reference = Screen("plain");
            return ours == reference && !ours.empty();
        },
        20s);
    EXPECT_TRUE(same);
    for (std::size_t i = 0; i < std::max(ours.size(), reference.size()); ++i)
        EXPECT_EQ(i < ours.size() ? ours[i] : "", i < reference.size() ? reference[i] : "") << "line " << i;
    EXPECT_EQ(Show("#{cursor_x},#{cursor_y}"), Show("#{cursor_x},#{cursor_y}", "plain"));
}

// A process called `name` among pid's children and their children, or 0.
pid_t Descendant(pid_t pid, const std::string& name) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string own;
    if (std::getline(comm, own) && own == name) return pid;
    std::error_code gone;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;)
            if (pid_t found = Descendant(child, name)) return found;
    }
    return 0;
}

// The process waits in a line-mode read of its standard input: read's
// number and fd 0 in its system call, and its terminal in canonical mode
// (not the raw read with which a program first empties its input).
bool ReadsALine(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fd;
    if (!(syscall >> number >> fd) || number != "0" || fd != "0x0") return false;
    const std::string input = "/proc/" + std::to_string(pid) + "/fd/0";
    const int tty = open(input.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0) return false;
    termios modes{};
    const bool canonical = tcgetattr(tty, &modes) == 0 && (modes.c_lflag & ICANON);
    close(tty);
    return canonical;
}

// vttest's VT102 screens (insert and delete of lines and characters)
// through viovtterm, each as a plain tmux pane draws it. Two screens are
// left out: insert mode (IRM), which the emulation does not have, and the
// delete-character screen that starts from what insert mode left.
TEST_F(VioPane, VttestsInsertAndDeleteScreensAreTmuxs) {
    ASSERT_TRUE(RunProgram({"vttest", "-V"}, {.limit = 5s}).finished) << "vttest (scripts/packages.txt) is needed";
    Start("viovtterm", 24, "exec vttest");
    StartPlain(24, "TERM=vt100 exec vttest", "plain");
    std::vector<std::string> ours, reference, previous;
    auto same = [&](const std::string& prompt) {
        return WaitFor(
            [&] {
                ours = Screen("t");
                reference = Screen("plain");
                return ours == reference && ours != previous && ScreenHas(prompt, "plain");
            },
            20s);
    };
    ASSERT_TRUE(same("Enter choice number")) << ScreenText("t");
    // vttest empties its input before it reads a line: each key goes once
    // both wait for a line.
    const pid_t oursPid = Descendant(std::stoi(Show("#{pane_pid}")), "vttest");
    const pid_t plainPid = std::stoi(Show("#{pane_pid}", "plain"));
    auto both = [&](const std::vector<std::string>& keys) {
        previous = reference;
        for (const std::string& key : keys) {
            EXPECT_TRUE(WaitFor([&] { return ReadsALine(oursPid) && ReadsALine(plainPid); }));
            Keys({key});
            Keys({key}, "plain");
        }
    };
    ASSERT_NE(oursPid, 0);
    const struct Step {
        const char* prompt;
        bool compared;
    } steps[] = {
        {"Screen accordion test", true},
        {"Top line: A's, bottom line: X's", true},
        {"Test of 'Insert Mode'", false},
        {"Test of 'Delete Character'", false},
        {"right column should be staggered", true},
        {"right column should be staggered", true},
        {"ANSI 'Insert Character' function", true},
    };
    // vttest asks for the device attributes as it starts and does not wait
    // for the answer, which a loaded machine may deliver into its first
    // line, or while it empties its input, with a key typed then: each
    // pane is given a bad choice until it says so, and has its first line
    // behind it.
    for (const char* window : {"t", "plain"}) {
        bool said = false;
        for (int attempt = 0; attempt < 5 && !said; ++attempt) {
            const pid_t pid = std::string(window) == "t" ? oursPid : plainPid;
            if (!WaitFor([&] { return ReadsALine(pid); })) break;
            Keys({"x", "Enter"}, window);
            said = WaitFor([&] { return ScreenHas("Bad choice", window); }, 5s);
        }
        ASSERT_TRUE(said) << ScreenText(window);
    }
    reference = Screen("plain");
    both({"8", "Enter"});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.prompt);
        if (step.compared) {
            EXPECT_TRUE(same(step.prompt)) << "ours:\n" << ScreenText("t") << "tmux:\n" << ScreenText("plain");
        } else {
            EXPECT_TRUE(WaitFor([&] { return ScreenHas(step.prompt) && ScreenHas(step.prompt, "plain"); }));
            reference = Screen("plain");
        }
        both({"Enter"});
    }
}

TEST_F(VioPane, CodePage437AndPcColoursAreShown) {
    Start("viobbsterm", 25,
          "printf '\\311\\315\\273 \\260\\261\\262\\333 \\343\\344\\r\\n\\033[1;31mRED\\033[0;44mBLUE'; exec "
          "sleep 30",
          "t", false, {"--charset", "cp437"});
    EXPECT_TRUE(WaitFor([&] { return Line(0) == "╔═╗ ░▒▓█ πΣ"; })) << Line(0);
    std::vector<std::string> lines = Screen("t", true);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find("91mRED"), std::string::npos) << "bold red is bright red: " << lines[1];
    EXPECT_NE(lines[1].find("44mBLUE"), std::string::npos) << lines[1];
}

// A UTF-8 line: each character is the cell that shows it, one stand-in for
// one that has none.
TEST_F(VioPane, Utf8LineIsShownCellForCell) {
    Start("viovtterm", 25,
          "printf 'caf\\303\\251 \\342\\202\\254 \\342\\224\\214\\342\\224\\200\\342\\224\\220 "
          "\\342\\200\\234q\\342\\200\\235 \\344\\270\\255!'; exec sleep 30",
          "t", false, {"--charset", "utf-8"});
    EXPECT_TRUE(WaitFor([&] { return Line(0) == "café ? ┌─┐ \"q\" ?!"; })) << Line(0);
}

// What the user pastes reaches the program in the line's character set: on
// a UTF-8 line the UTF-8 the user copied, also what code page 437 cannot
// show (the euro, a CJK character, dashes and curly quotes); on a code page
// 437 line é as its byte, and raw bytes, which are no UTF-8, as they are.
TEST_F(VioPane, PastesReachTheProgramInTheLinesCharacterSet) {
    const std::string beyond = "A\xe2\x82\xac" "B\xe6\x97\xa5" "C\xe2\x80\x94" "D\xe2\x80\x9c" "E\xe2\x80\x9d";
    struct Case {
        const char* charset;
        bool bracketed;  // as the user's terminal marks a paste
        std::string pasted, received;
    } cases[] = {
        {"utf-8", true, beyond + "\xc3\xa9", beyond + "\xc3\xa9"},
        {"utf-8", false, beyond + "\xc3\xa9", beyond + "\xc3\xa9"},
        {"cp437", true, "\xe9\xff\xc3\xa9\xe2\x82\xac", "\xe9\xff\x82?"},
        {"cp437", false, "\xe9\xff\xc3\xa9", "\xe9\xff\x82"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Names that are no prefix of one another: tmux takes a prefix as a target.
        const std::string w = "paste" + std::to_string(++n);
        SCOPED_TRACE(w + std::string(" ") + c.charset + (c.bracketed ? " bracketed" : ""));
        const fs::path source = dir_ / (w + ".source"), received = dir_ / (w + ".received");
        std::ofstream(source, std::ios::binary) << c.pasted;
        Start("viovtterm", 25,
              "stty raw -echo; exec head -c " + std::to_string(c.received.size()) + " > " + received.string(),
              w, false, {"--charset", c.charset});
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", w) == "1"; }))
            << Log(w) << Tmux({"capture-pane", "-p", "-t", w}) << Show("#{pane_dead} #{pane_dead_status}", w);
        Tmux({"load-buffer", "-b", w, source.string()});
        std::vector<std::string> paste = {"paste-buffer", "-b", w, "-t", w};
        if (c.bracketed) paste.push_back("-p");
        Tmux(paste);
        EXPECT_TRUE(WaitFor([&] { return ReadFile(received) == c.received; })) << ReadFile(received);
    }
}

// The VT100 terminal's screen is its pane, the ANSI-BBS terminal's 25 x 80
// in any pane.
TEST_F(VioPane, StartsClearedWithTheCursorTopLeftAndShowsItsRows) {
    struct Case {
        const char* terminal;
        unsigned paneRows, rows;
    } cases[] = {{"viovtterm", 26, 26}, {"viobbsterm", 28, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        const std::string w = c.terminal;
        std::string lines =
            "sleep 2; for i in $(seq 1 29); do printf 'L%02d\\r\\n' $i; done; printf L30; exec sleep 30";
        Start(c.terminal, c.paneRows, lines, w);
        ASSERT_TRUE(WaitFor([&] { return Log(w).find("terminal size") != std::string::npos; }));
        EXPECT_NE(Log(w).find("terminal size " + std::to_string(c.rows) + " x 80"), std::string::npos)
            << Log(w);
        std::vector<std::string> start = Screen(w);
        for (unsigned i = 0; i + 1 < start.size(); ++i) EXPECT_EQ(start[i], "") << "line " << i;
        // The bottom line names the quit, command and Scroll Lock keys for a while.
        const std::string hint = "C-] h help, C-] q quit, C-] u upload, C-] d download, F12 Scroll Lock";
        EXPECT_TRUE(WaitFor([&] {
            return Screen(w).size() == c.paneRows &&
                   Screen(w)[c.paneRows - 1].find(hint) != std::string::npos;
        })) << (start.empty() ? "" : start.back());
        EXPECT_EQ(Show("#{cursor_x},#{cursor_y}", w), "0,0");
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("L30", w); }));
        std::vector<std::string> screen = Screen(w);
        // The last c.rows lines are on the screen, L30 on its bottom row, the pane's rows below it empty.
        char first[8];
        std::snprintf(first, sizeof first, "L%02u", 31 - c.rows);
        EXPECT_EQ(screen[0], first);
        EXPECT_EQ(screen[c.rows - 1], "L30");
        for (unsigned r = c.rows; r + 1 < screen.size(); ++r) EXPECT_EQ(screen[r], "") << "pane row " << r;
    }
}

TEST_F(VioPane, KeysReachTheLineThroughTheKeyProgramAndFollowDecckm) {
    Start("viovtterm", 25,
          "stty raw -echo; printf 'A:'; head -c 8 > first; printf '\\033[?1hB:'; head -c 3 > second; exec "
          "sleep 30");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("A:"); }));
    Keys({"a", "B", "Enter", "BSpace", "Up", "C-c"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("B:"); }));
    EXPECT_EQ(ReadFile(dir_ / "first"), std::string("aB\r\x7f\x1b[A\x03"));
    Keys({"Up"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "second") && fs::file_size(dir_ / "second") == 3; }));
    EXPECT_EQ(ReadFile(dir_ / "second"), "\x1bOA");
}

TEST_F(VioPane, ScrollLockSelectionCopiesAndPasteSendsItBack) {
    Start("viovtterm", 25, "stty raw -echo; printf 'COPYME and not this\\033[H'; exec cat > pasted");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("COPYME"); }));
    Keys({"F12", "S-Right", "S-Right", "S-Right", "S-Right", "S-Right"});
    std::string highlighted;
    WaitFor([&] {
        std::vector<std::string> lines = Screen("t", true);
        highlighted = lines.empty() ? "" : lines[0];
        return highlighted.find("47m") != std::string::npos;
    });
    EXPECT_NE(highlighted.find("47m"), std::string::npos) << "selection highlighted: " << highlighted;
    Keys({"C-IC", "F12"});
    ASSERT_TRUE(WaitFor([&] { return Log().find("copied") != std::string::npos; }));
    EXPECT_EQ(Line(0), "COPYME and not this") << "the highlight is gone";
    Keys({"S-IC"});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "pasted") == "COPYME"; })) << ReadFile(dir_ / "pasted");
}

TEST_F(VioPane, MouseDragWithSecondButtonCopiesAndBreakSendsCtrlC) {
    Start("viovtterm", 25, "stty raw -echo; printf 'mouse text here'; exec cat > pasted");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("mouse text"); }));
    // SGR reports as a terminal sends them: press at column 7 row 1, drag to
    // column 10, press the right button while the left is held, release both.
    Tmux({"send-keys", "-t", "t", "-l", "\x1b[<0;7;1M\x1b[<32;9;1M\x1b[<32;10;1M"});
    std::string highlighted;
    WaitFor([&] {
        std::vector<std::string> lines = Screen("t", true);
        highlighted = lines.empty() ? "" : lines[0];
        return highlighted.find("47mtext") != std::string::npos;
    });
    EXPECT_NE(highlighted.find("47mtext"), std::string::npos) << highlighted;
    Tmux({"send-keys", "-t", "t", "-l", "\x1b[<2;10;1M\x1b[<2;10;1m\x1b[<0;10;1m"});
    ASSERT_TRUE(WaitFor([&] { return Log().find("4 bytes copied") != std::string::npos; })) << Log();
    Keys({"S-IC"});
    pid_t terminal = TerminalPid();
    ASSERT_GT(terminal, 0);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "pasted") == "text"; })) << ReadFile(dir_ / "pasted");
    // The break signal sends Ctrl+C down the line.
    kill(terminal, SIGINT);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "pasted") == "text\x03"; }))
        << ReadFile(dir_ / "pasted");
}

TEST_F(VioPane, ScrollBackShowsLinesThatScrolledOffAndReturns) {
    Start("viovtterm", 25,
          "stty raw -echo; for i in $(seq 1 40); do printf 'L%02d\\r\\n' $i; done; exec cat >/dev/null", "t",
          false, {"--size", "24x80"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("L40"); }));
    std::this_thread::sleep_for(300ms);
    auto terminalRows = [&] {  // the 24 rows of the terminal, without the pane's 25th
        std::vector<std::string> rows = Screen();
        rows.resize(24);
        return rows;
    };
    std::vector<std::string> live = terminalRows();
    ASSERT_EQ(live[0], "L18");
    Keys({"F12", "PPage"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("L01") && ScreenHas("L17") && !ScreenHas("L40"); }));
    Keys({"NPage", "F12"});
    EXPECT_TRUE(WaitFor([&] { return terminalRows() == live; }));
    EXPECT_EQ(Show("#{cursor_x},#{cursor_y}"), "0,23");
}

// Ctrl+] / finds a text in the scroll-back of both terminals: the newest
// line that holds it shows highlighted with the place on the bottom line, n
// and N step to older and newer matches, Esc gives the live screen back.
// Under Scroll Lock a typed key is not sent, and the bottom line says so.
// The program is cat, its echo off, so a line shows what reached it.
TEST_F(VioPane, SearchFindsTextInTheScrollBackAndScrollLockSaysWhatKeysDo) {
    for (const char* terminal : {"viovtterm", "viobbsterm"}) {
        SCOPED_TRACE(terminal);
        const std::string w = terminal;
        Start(terminal, 25,
              "stty -echo; for i in $(seq 1 60); do printf 'entry %02d of %s\\n' $i "
              "$([ $((i % 10)) = 0 ] && echo tens || echo ones); done; exec cat -v",
              w);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("entry 60", w); }));
        std::vector<std::string> live = Screen(w);
        Keys({"C-]", "/"}, w);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Search the scroll-back for:", w); }));
        Keys({"of tens", "Enter"}, w);
        // entry 30 is the newest "tens" line that has left the screen.
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("entry 30 of tens", w) && !ScreenHas("entry 60", w); }))
            << ScreenText(w);
        auto highlighted = [&](const std::string& entry) {
            for (const std::string& line : Screen(w, true))
                if (line.find(entry) != std::string::npos)
                    return line.find("\x1b[30m\x1b[47mof tens") != std::string::npos;
            return false;
        };
        EXPECT_TRUE(WaitFor([&] { return highlighted("entry 30"); })) << ScreenText(w);
        EXPECT_TRUE(WaitFor([&] { return Line(24, w).rfind("Scroll-back", 0) == 0; })) << Line(24, w);
        Keys({"n"}, w);
        EXPECT_TRUE(WaitFor([&] { return highlighted("entry 20") && !highlighted("entry 30"); }))
            << ScreenText(w);
        Keys({"N"}, w);
        EXPECT_TRUE(WaitFor([&] { return highlighted("entry 30"); })) << ScreenText(w);
        Keys({"Escape"}, w);
        EXPECT_TRUE(WaitFor([&] {
            std::vector<std::string> now = Screen(w);
            return now.size() == live.size() && std::equal(now.begin(), now.end() - 1, live.begin());
        })) << ScreenText(w);

        Keys({"F12"}, w);
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("Scroll Lock on", w); })) << ScreenText(w);
        Keys({"x"}, w);
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("that key was not sent", w); })) << ScreenText(w);
        Keys({"F12"}, w);
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("Scroll Lock off", w); })) << ScreenText(w);
        // cat shows the line that reached the program: the y typed after, never the x.
        Keys({"y", "Enter"}, w);
        EXPECT_TRUE(WaitFor([&] {
            std::vector<std::string> lines = Screen(w);
            auto after = std::find(lines.begin(), lines.end(), "entry 60 of tens");
            return after != lines.end() && after + 1 != lines.end() && after[1] == "y";
        })) << ScreenText(w);
    }
}

// A text session's host maps no window toolkit until something needs one:
// idle, neither Qt nor the host's windows' library is in its memory; the
// protocol menu (Ctrl+] d) loads them, with the protocol modules.
TEST_F(VioPane, ATextSessionsHostLoadsTheToolkitOnlyWhenATransferNeedsIt) {
    Start("viovtterm", 25, "printf 'up\\r\\n'; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("up") && TerminalPid() != 0; })) << ScreenText();
    std::ifstream stat("/proc/" + std::to_string(TerminalPid()) + "/stat");
    std::string field;
    for (int i = 0; i < 4 && stat >> field; ++i) {}
    const std::string maps = "/proc/" + field + "/maps";  // the terminal's parent: kaltrix
    auto mapped = [&](const std::string& library) {
        return ReadFile(maps).find(library) != std::string::npos;
    };
    ASSERT_TRUE(mapped("kaltrix")) << maps;
    EXPECT_FALSE(mapped("libQt6")) << ReadFile(maps);
    EXPECT_FALSE(mapped("libkaltrixgui")) << ReadFile(maps);
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
    EXPECT_TRUE(mapped("libkaltrixgui"));
    EXPECT_TRUE(mapped("libQt6Core"));
    Keys({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return !ScreenHas("Receive files with"); })) << ScreenText();
}

struct QuitCase {
    const char* name;
    const char* script;
    std::vector<std::string> keys;
};

TEST_F(VioPane, QuitEndsTheTerminalCleanlyAndRestoresThePane) {
    QuitCase cases[] = {
        // The line ends on a key typed once the terminal is up, not on a timer.
        {"the line ends, the host closes the terminal", "read line", {"Enter"}},
        {"the user's quit key", "exec sleep 30", {"C-]", "q"}},
    };
    int n = 0;
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string w = "quit" + std::to_string(n++);
        Start("viovtterm", 25, c.script, w, true);
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", w) == "1"; }));
        EXPECT_EQ(Show("#{mouse_any_flag}", w), "1");
        Keys(c.keys, w);
        // kaltrix ends with 0 once its terminal ended with 0.
        ASSERT_EQ(EndedWith(w), "0\n") << Show("#{pane_dead}", w) << Log(w);
        EXPECT_NE(Log(w).find("exit code 0"), std::string::npos) << Log(w);
        ExpectModesRestored(w);
        // (tmux reports no cursor for a dead pane, so cursor_flag tells nothing here.)
        EXPECT_EQ(Show("#{alternate_on} #{mouse_any_flag} #{wrap_flag} #{keypad_cursor_flag}", w), "0 0 1 0");
    }
}

// The quit key while the host's records keep coming (a script's SAY lines,
// a few times a second, as a transfer's status comes): the terminal's
// threads end before the terminal object goes, so it ends with 0 instead of
// a call into its half-destroyed object (abort). The race falls one way or
// the other at random, so several sessions of both terminals each quit once.
TEST_F(VioPane, QuitKeyWhileHostRecordsArriveEndsCleanly) {
    WriteFile(dir_ / "say.rex",
              "do i = 1 to 100000\n  say 'record' i\n  call CommWaitFor 'never sent', 0.2\nend\n");
    std::vector<std::string> windows;
    for (int n = 0; n < 10; ++n) {
        const std::string w = "records" + std::to_string(n);
        Start(n % 2 ? "viobbsterm" : "viovtterm", 25, "exec sleep 60", w, true, {"--script", "say.rex"});
        windows.push_back(w);
    }
    for (const std::string& w : windows) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(WaitFor([&] { return Line(24, w).rfind("record ", 0) == 0; })) << Line(24, w) << Log(w);
        Keys({"C-]", "q"}, w);
    }
    for (const std::string& w : windows) {
        SCOPED_TRACE(w);
        EXPECT_EQ(EndedWith(w), "0\n") << Log(w);
        EXPECT_NE(Log(w).find("the terminal program ended (exit code 0)"), std::string::npos) << Log(w);
    }
}

// A program that sets its tty raw and asks for the answerback and the cursor
// position without end, never reading the answers: they back up towards the
// line, and still the quit key ends the session at once.
TEST_F(VioPane, QuitKeyEndsTheSessionWhileTheLineIsStuck) {
    const std::string w = "stuck";
    Start("viovtterm", 25, "stty raw -echo; while :; do printf '\\005\\033[6n'; done", w, true);
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", w) == "1"; }));
    // Long enough for the answers to fill every queue on their way.
    std::this_thread::sleep_for(2s);
    auto pressed = std::chrono::steady_clock::now();
    Keys({"C-]", "q"}, w);
    ASSERT_EQ(EndedWith(w), "0\n") << Log(w);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, testsupport::kHangBound) << Log(w);
    ExpectModesRestored(w);
}

// The same program, ending after a flood of such requests: the session ends
// with it, instead of waiting for a terminal that cannot take the last bytes.
TEST_F(VioPane, SessionEndsPromptlyAfterAFloodOfUnreadAnswers) {
    const std::string w = "flood";
    Start("viovtterm", 25,
          "stty raw -echo; i=0; while [ $i -lt 100000 ]; do printf '\\005\\033[6n'; i=$((i+1)); done; "
          "date +%s%N > flood.end",
          w, true);
    ASSERT_EQ(EndedWith(w), "0\n") << Log(w);
    auto ended = std::chrono::system_clock::now();
    std::string floodEnd = ReadFile(dir_ / "flood.end");
    ASSERT_FALSE(floodEnd.empty());
    auto floodEnded = std::chrono::system_clock::time_point(std::chrono::nanoseconds(std::stoll(floodEnd)));
    // Neither the drain nor the close waited out its time; the bound only
    // catches a session that hangs.
    EXPECT_LT(ended - floodEnded, testsupport::kHangBound) << Log(w);
    EXPECT_EQ(Log(w).find("last bytes in time"), std::string::npos) << Log(w);
    EXPECT_EQ(Log(w).find("stopping it"), std::string::npos) << Log(w);
}

// A board that says its last words and hangs up: they stay on the screen,
// with a notice on the bottom line, until a key; kaltrix then ends and says why.
TEST_F(VioPane, AClosedLineStaysOnTheScreenUntilAKey) {
    Listener board;
    StartComm("viobbsterm", 25, {"--tcp", board.Address()}, "board", true);
    ASSERT_TRUE(board.Accept());
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "board") == "1"; }));
    ASSERT_TRUE(board.Send("\x1b[2J\x1b[HSorry, all lines are busy\r\n"));
    close(board.peer);
    board.peer = -1;
    const std::string notice = "Connection closed - press a key to end the session";
    EXPECT_TRUE(WaitFor([&] { return Line(24, "board").rfind(notice, 0) == 0; })) << Line(24, "board");
    EXPECT_EQ(Line(0, "board"), "Sorry, all lines are busy");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Show("#{pane_dead} #{alternate_on}", "board"), "0 1") << "the session waits for a key";
    Keys({"x"}, "board");
    const std::string why = "kaltrix: the connection to " + board.Address() + " was closed by the far end";
    EXPECT_TRUE(WaitFor([&] { return ScreenHas(why, "board"); })) << Line(0, "board");
    ASSERT_EQ(EndedWith("board"), "0\n") << Log("board");
    ExpectModesRestored("board");
}

// The online time on the status line below the screen, KALTRIX_STATUS_LINE=on
// or Ctrl+] i, read off the pane's bottom row ("Online hh:mm:ss").
std::optional<int> OnlineSeconds(const std::string& row, const std::string& state = "Online") {
    std::smatch m;
    if (!std::regex_search(row, m, std::regex("^ " + state + " (\\d\\d):(\\d\\d):(\\d\\d) \\| ")))
        return std::nullopt;
    return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
}

// The status line takes the bottom row, so the program is told one row less
// (viovtterm follows the pane; viobbsterm keeps its 25 rows and the view
// follows the cursor); its clock counts up once a second from the start;
// Ctrl+] i gives the row back.
TEST_F(VioPane, TheStatusLineShowsTheOnlineTimeAsItGoesUp) {
    struct Case {
        const char* terminal;
        const char* sizeWith;  // stty size with the status line
        const char* sizeWithout;
    } cases[] = {{"viovtterm", "24 80", "25 80"}, {"viobbsterm", "25 80", "25 80"}};
    environment_ = {"KALTRIX_STATUS_LINE=on"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        const std::string w = std::string("status-") + c.terminal;
        Start(c.terminal, 25, "stty -echo; while read x; do clear; stty size; done", w);
        // The first key also takes the start-up hint off the status line.
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", w) == "1"; }));
        Keys({"Enter"}, w);
        ASSERT_TRUE(WaitFor([&] { return Line(0, w) == c.sizeWith; })) << ScreenText(w);
        std::optional<int> first;
        ASSERT_TRUE(WaitFor([&] { return (first = OnlineSeconds(Line(24, w))).has_value(); })) << Line(24, w);
        EXPECT_LT(*first, 60) << "counted from the session's start";
        std::optional<int> later;
        EXPECT_TRUE(WaitFor([&] {
            later = OnlineSeconds(Line(24, w));
            return later && *later > *first;
        })) << Line(24, w);
        EXPECT_NE(Line(24, w).find(c.terminal[3] == 'v' ? "VIO VT100" : "VIO ANSI"), std::string::npos);

        Keys({"C-]", "i", "Enter"}, w);
        EXPECT_TRUE(WaitFor([&] { return Line(0, w) == c.sizeWithout && !OnlineSeconds(Line(24, w)); }))
            << ScreenText(w);
        Keys({"C-]", "i", "Enter"}, w);
        EXPECT_TRUE(WaitFor([&] { return Line(0, w) == c.sizeWith && OnlineSeconds(Line(24, w)); }))
            << ScreenText(w);
    }
}

// A connection the far end closes stops the clock: the status line keeps the
// time the line was up, beside the notice, until the key that ends the session.
TEST_F(VioPane, AClosedLineStopsTheStatusLinesClock) {
    Listener board;
    environment_ = {"KALTRIX_STATUS_LINE=on"};
    StartComm("viobbsterm", 25, {"--tcp", board.Address()}, "board", false);
    ASSERT_TRUE(board.Accept());
    ASSERT_TRUE(WaitFor([&] { return OnlineSeconds(Line(24, "board")).has_value(); })) << Line(24, "board");
    close(board.peer);
    board.peer = -1;
    std::optional<int> stopped;
    ASSERT_TRUE(WaitFor([&] { return (stopped = OnlineSeconds(Line(24, "board"), "Offline")).has_value(); }))
        << Line(24, "board");
    EXPECT_NE(Line(24, "board").find("Connection closed - press a key to end the session"), std::string::npos)
        << Line(24, "board");
    std::this_thread::sleep_for(2100ms);  // two ticks of the clock it had
    EXPECT_EQ(OnlineSeconds(Line(24, "board"), "Offline"), stopped) << Line(24, "board");
    Keys({"x"}, "board");
    EXPECT_TRUE(WaitFor([&] { return Show("#{pane_dead}", "board").empty(); }));
}

// Urgent data stays where it was sent in the stream (the kernel used to
// take the urgent byte out): on a raw TCP line it is a byte like any other;
// on a telnet line an IAC sent urgent, as telnetd sends its Synch, makes a
// command with the DM after it, and what came before it in that send, the
// output the server flushed, is dropped. The last byte of `urgent` is sent
// urgent, the whole of it in one send.
TEST_F(VioPane, UrgentDataOnTcpAndTelnetLines) {
    struct Case {
        const char* window;
        bool telnet;
        std::string urgent, after, shown;
    } cases[] = {
        {"raw", false, "abc", "d", "abcd"},
        {"telnet", true, "ab\xff", "\xf2" "cd", "cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Listener board;
        std::vector<std::string> options = {"--tcp", board.Address()};
        if (c.telnet) options.push_back("--telnet");
        StartComm("viobbsterm", 25, options, c.window, false);
        ASSERT_TRUE(board.Accept());
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", c.window) == "1"; }));
        ASSERT_EQ(send(board.peer, c.urgent.data(), c.urgent.size(), MSG_OOB | MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.urgent.size()));
        ASSERT_TRUE(board.Send(c.after + "\r\nend"));
        EXPECT_TRUE(WaitFor([&] { return Line(1, c.window) == "end"; })) << ScreenText(c.window);
        EXPECT_EQ(Line(0, c.window), c.shown);
    }
}

// telnetd's Synch, which it sends when the program's output is flushed (as
// an interrupt flushes it): nothing of it shows, and what follows does.
TEST_F(VioPane, TelnetdsSynchShowsNothing) {
    WriteFile(dir_ / "board.sh",
              "printf 'before\\n'\n"
              "python3 -c 'import termios; termios.tcflush(1, termios.TCOFLUSH)'\n"
              "printf 'after\\n'\nexec sleep 30\n");
    Listener board;
    StartComm("viobbsterm", 25, {"--tcp", board.Address(), "--telnet"}, "telnetd", false);
    ASSERT_TRUE(board.Accept());
    testsupport::Child telnetd({"/usr/sbin/telnetd", "-h", "-E", "/bin/sh " + (dir_ / "board.sh").string()},
                               {.cwd = dir_.string(), .log = (dir_ / "telnetd.log").string(), .lineFd = board.peer});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("after", "telnetd"); }))
        << ScreenText("telnetd") << ReadFile(dir_ / "telnetd.log");
    EXPECT_FALSE(ScreenHas("\u2265", "telnetd")) << ScreenText("telnetd");
}

TEST_F(VioPane, AScriptAnswersTheLineAndItsSayLineShowsOnTheBottomLine) {
    WriteFile(dir_ / "login.rex",
              "if CommWaitFor('login:', 5) then call CommSend 'alice' || '0d'x\nsay 'sent the name'\n");
    Start("viovtterm", 25, "stty raw -echo; printf 'login: '; exec cat > answer", "t", false,
          {"--script", "login.rex"});
    EXPECT_TRUE(WaitFor([&] { return Line(24).rfind("sent the name", 0) == 0; })) << Line(24) << Log();
    EXPECT_EQ(Line(0), "login:");
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "answer") == "alice\r"; })) << ReadFile(dir_ / "answer");
}

// A crash signal the terminal catches, and SIGKILL, which it cannot: either
// way the pane is given back before kaltrix's message, which stands on a line
// of its own.
TEST_F(VioPane, ACrashSignalStillRestoresThePane) {
    for (int sig : {SIGSEGV, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        const std::string w = "crash" + std::to_string(sig);
        Start("viovtterm", 25, "exec sleep 30", w, true);
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on} #{mouse_any_flag}", w) == "1 1"; }));
        pid_t terminal = TerminalPid(w);
        ASSERT_GT(terminal, 0);
        kill(terminal, sig);
        // The message starts a line of its own, in plain colours.
        std::string message;
        WaitFor([&] {
            for (const std::string& l : Screen(w, true))
                if (l.find("kaltrix: the terminal program") != std::string::npos) message = l;
            return !message.empty();
        });
        EXPECT_EQ(message.rfind("kaltrix: the terminal program", 0), 0u) << "at the line's start: " << message;
        EXPECT_NE(EndedWith(w), "0\n");
        EXPECT_EQ(Show("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{wrap_flag}", w), "0 0 0 1");
        ExpectModesRestored(w);
    }
}

// Lines of text, numbered, cut to the given size and ending with a newline.
std::string NumberedText(std::size_t size) {
    std::string text;
    for (int n = 1; text.size() < size; ++n)
        text += "line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog\n";
    text.resize(size - 1);
    return text + '\n';
}

// Every 7-bit byte over and over: pasted text is not keys.
std::string EverySevenBitByte(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 128);
    return bytes;
}

TEST_F(VioPane, APasteOfAnySizeReachesTheLineByteForByte) {
    struct Case {
        const char* name;
        const char* terminal;
        std::string text;
        // Bracketed pastes go to a raw line as they are; plain ones to a
        // line-edited `cat` with echo, their newlines sent as Enter by tmux.
        bool bracketed;
    } cases[] = {
        {"20,016 bytes of text", "viovtterm", NumberedText(20016), false},
        {"20,016 bytes of text through the ANSI-BBS terminal", "viobbsterm", NumberedText(20016), false},
        {"100 KB of text", "viovtterm", NumberedText(100 * 1024), false},
        {"100 KB of every 7-bit byte, bracketed", "viovtterm", EverySevenBitByte(100 * 1024), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string w = "paste" + std::to_string(n++);
        const fs::path source = dir_ / (w + ".source"), pasted = dir_ / (w + ".pasted");
        std::ofstream(source, std::ios::binary) << c.text;
        std::string script = c.bracketed
                                 ? "stty raw -echo -iexten; head -c " + std::to_string(c.text.size()) +
                                       " > " + pasted.string() + "; exec sleep 30"
                                 : "cat > " + pasted.string() + "; exec sleep 30";
        Start(c.terminal, 25, script, w);
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", w) == "1"; }));
        Tmux({"load-buffer", "-b", w, source.string()});
        std::vector<std::string> paste = {"paste-buffer", "-b", w, "-t", w};
        if (c.bracketed) paste.insert(paste.end(), {"-p", "-r"});
        Tmux(paste);
        EXPECT_TRUE(
            WaitFor([&] { return fs::exists(pasted) && fs::file_size(pasted) >= c.text.size(); }));
        std::string got = ReadFile(pasted);
        EXPECT_EQ(got.size(), c.text.size());
        auto differ = std::mismatch(got.begin(), got.end(), c.text.begin(), c.text.end());
        EXPECT_TRUE(got == c.text) << "first difference at byte " << (differ.first - got.begin());
    }
}

TEST_F(VioPane, APasteReachesATcpLineWhole) {
    Listener board;
    StartComm("viobbsterm", 25, {"--tcp", board.Address()}, "board", false);
    ASSERT_TRUE(board.Accept());
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "board") == "1"; }));
    const std::string text = EverySevenBitByte(100 * 1024);
    std::ofstream(dir_ / "board.source", std::ios::binary) << text;
    Tmux({"load-buffer", "-b", "board", (dir_ / "board.source").string()});
    Tmux({"paste-buffer", "-b", "board", "-t", "board", "-p", "-r"});
    std::string got = board.Receive(text.size());
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
}

TEST_F(VioPane, EscOrAltWithAKeyReachesTheLineAsEscAndThatKey) {
    struct Case {
        const char* name;
        std::vector<std::string> hex;
        std::string line;
    } cases[] = {
        {"vim's Esc :q", {"1b", "3a", "71"}, "\x1b:q"},
        {"Esc j", {"1b", "6a"}, "\x1bj"},
        {"Esc x", {"1b", "78"}, "\x1bx"},
        {"Esc /", {"1b", "2f"}, "\x1b/"},
        {"Esc A",
         {"1b", "41"},
         "\x1b"
         "A"},
        {"bash's M-b",
         {"1b", "62"},
         "\x1b"
         "b"},
        {"bash's M-.", {"1b", "2e"}, "\x1b."},
        {"Esc then Enter", {"1b", "0d"}, "\x1b\r"},
        {"Esc then O and text, as vim gets it", {"1b", "4f", "68", "69"}, "\x1bOhi"},
        {"a lone Esc, after a short wait", {"1b"}, "\x1b"},
    };
    const fs::path typed = dir_ / "typed";
    Start("viovtterm", 25, "stty raw -echo; exec cat > " + typed.string());
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}") == "1"; }));
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = {"send-keys", "-t", "t", "-H"};
        keys.insert(keys.end(), c.hex.begin(), c.hex.end());
        Tmux(keys);
        expected += c.line;
        WaitFor([&] { return ReadFile(typed).size() >= expected.size(); });
        std::string got = ReadFile(typed);
        EXPECT_EQ(got.substr(std::min(got.size(), expected.size() - c.line.size())), c.line);
        expected = got;
    }
}

// The programs that depend on it most: vim's Esc and a command typed at
// once, bash's Alt+b.
TEST_F(VioPane, VimAndBashGetEscAndAltAsTyped) {
    Start("viovtterm", 25, "vim -u NONE -N -n vimmed; echo $? > vim.code; exec sleep 30", "vim");
    Start("viovtterm", 25, "exec env -i TERM=$TERM PS1='$ ' bash --norc --noprofile -i", "bash");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("vimmed", "vim"); })) << Line(24, "vim");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("$", "bash"); }));
    Keys({"i", "h", "e", "l", "l", "o"}, "vim");
    Tmux({"send-keys", "-t", "vim", "-H", "1b", "3a", "77", "71", "0d"});  // Esc :wq Enter
    EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / "vim.code") == "0\n"; }));
    EXPECT_EQ(ReadFile(dir_ / "vimmed"), "hello\n");
    Tmux({"send-keys", "-t", "bash", "-l", "echo a b"});
    Tmux({"send-keys", "-t", "bash", "-H", "1b", "62", "78", "0d"});  // Alt+b x Enter
    EXPECT_TRUE(WaitFor([&] {
        std::vector<std::string> lines = Screen("bash");
        return std::find(lines.begin(), lines.end(), "a xb") != lines.end();
    })) << ScreenHas("echo a xb", "bash");
}

TEST_F(VioPane, ASmallerWindowFollowsTheCursorAndAltArrowsMoveIt) {
    Start("viovtterm", 25,
          "stty -echo; read start; for i in $(seq 1 23); do printf 'L%02d\\r\\n' $i; done; printf 'L24'; "
          "read right; printf '\\033[24;70HX'; read back; printf '\\rY'; exec sleep 30");
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}") == "1"; }));
    Tmux({"resize-window", "-t", "t", "-x", "60", "-y", "20"});
    Keys({"Enter"});
    // The last 20 of the 24 rows, the cursor after L24 on the window's bottom row.
    ASSERT_TRUE(WaitFor([&] { return Line(19) == "L24"; })) << Line(19);
    EXPECT_EQ(Line(0), "L05");
    EXPECT_EQ(Show("#{cursor_x},#{cursor_y},#{cursor_flag}"), "3,19,1");
    // Alt+Up shows the row above; the cursor's row is then out of sight.
    Keys({"M-Up"});
    EXPECT_TRUE(WaitFor([&] { return Line(0) == "L04" && Line(19) == "L23"; })) << Line(0);
    EXPECT_EQ(Show("#{cursor_flag}"), "0");
    // Output moves the cursor to column 71: the view follows it to the right.
    Keys({"Enter"});
    EXPECT_TRUE(WaitFor([&] { return Show("#{cursor_x},#{cursor_y},#{cursor_flag}") == "59,19,1"; }))
        << Show("#{cursor_x},#{cursor_y},#{cursor_flag}");
    EXPECT_EQ(Line(19).substr(Line(19).size() - 1), "X") << Line(19);
    Keys({"Enter"});
    EXPECT_TRUE(WaitFor([&] { return Line(19) == "Y24"; })) << Line(19);
    EXPECT_EQ(Show("#{cursor_x},#{cursor_y}"), "1,19");
}

TEST(VioNoHost, EndsAtOnceWithExitCode1) {
    PrivatePipeDirectory pipes("termvio-nohost");
    ASSERT_TRUE(pipes.Made());
    for (const char* program : {"viovtterm", "viobbsterm"}) {
        auto start = std::chrono::steady_clock::now();
        ProgramResult run = RunProgram({kBin + "/" + program}, {.captureError = true});
        int status = run.status;
        const std::string& out = run.out;
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(WIFEXITED(status)) << program;
        EXPECT_EQ(WEXITSTATUS(status), 1) << program;
        EXPECT_LT(took, testsupport::kHangBound) << program;
        EXPECT_EQ(out, "") << "nothing shown";
        // One line that names the pipe and why it could not be opened.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(std::string(program) + ": cannot open the data pipe"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("no such pipe"), std::string::npos) << run.err;
    }
}

// The terminals' logs go to the user's state directory, are made only when
// there is something to log, and never through a link: a terminal that
// starts and ends leaves no empty VIOError.log, and one planted as a link to
// another file leaves that file as it was.
TEST(VioLogs, NoEmptyLogAndAPlantedLinkIsNotFollowed) {
    PrivatePipeDirectory pipes("termvio-logs");
    ASSERT_TRUE(pipes.Made());
    for (const char* program : {"viovtterm", "viobbsterm"}) {
        TempDir clean("termvio-clean"), planted("termvio-planted");
        fs::create_directory(planted / "kaltrix");
        WriteFile(planted / "victim", "precious");
        fs::create_symlink(planted / "victim", planted / "kaltrix/VIOError.log");
        for (const TempDir* dir : {&clean, &planted})
            EXPECT_EQ(RunProgram({kBin + "/" + program},
                                 {.cwd = dir->path(), .environment = {"XDG_STATE_HOME=" + dir->path().string()}})
                          .ExitCode(),
                      1)
                << program;
        EXPECT_TRUE(fs::is_empty(clean.path())) << program;
        EXPECT_EQ(ReadFile(planted / "victim"), "precious") << program;
    }
}

}  // namespace
