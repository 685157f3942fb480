// Programs through both text-mode terminals leave the same text on the screen
// as in a plain tmux pane running the same program: kaltrix gives the program a
// TERM whose terminfo entry says what the emulation does, so that `clear`,
// erasing the screen below the cursor, less (without its warning of a
// terminal that is not fully functional) paging back and dialog's boxes draw
// right, and the control strings that shells send with every prompt (window
// titles) show nothing. The VT100 terminal also in a pane of 132 x 43, whose
// size its screen takes, with vim, less and htop (htop on a line that speaks
// code page 437: in UTF-8 it marks the sort column with a triangle that code
// page 437 lacks).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/param_name.h"
#include "testsupport/tmux_server.h"
#include "testsupport/wait_for.h"

namespace {

using namespace std::chrono_literals;

const std::string kBin = KALTRIX_BIN_DIR;

struct ScreenCase {
    const char* name;
    // Run by /bin/sh -c in both panes, in the same directory: a file that
    // both make is renamed into place whole, and vim keeps no swap file.
    const char* script;
    std::vector<std::string> keys;
    const char* plainLocale = "LC_ALL=C.UTF-8";  // the plain pane's
};

const ScreenCase kCases[] = {
    {"Clear",
     "i=0; while [ $i -lt 40 ]; do echo stale text $i; i=$((i+1)); done; clear; echo after; exec sleep 30",
     {}},
    {"LessPagesBack",
     "i=1; while [ $i -le 200 ]; do echo line $i of the file; i=$((i+1)); done > numbers.$$; mv -f "
     "numbers.$$ numbers; exec less numbers",
     {"Space", "Space", "Space", "b", "k", "k"}},
    {"ControlStrings", "printf 'A\\033]0;my title\\007B\\033P1$r\\033\\\\C\\n'; exec sleep 30", {}},
    {"EraseBelow", "seq 1 8; printf '\\033[3;1H\\033[0J'; exec sleep 30", {}},

    {"ManPagesBack", "LC_ALL=C MANPAGER=less exec man ls", {"Space", "Space", "b"}},
    {"VimOpensAndDeletesLines",
     "i=1; while [ $i -le 60 ]; do echo vim line $i; i=$((i+1)); done > text.$$; mv -f text.$$ text; "
     "exec vim -u NONE -i NONE -N -n --cmd 'set ttimeout ttimeoutlen=20' text",
     {"1", "0", "G", "O", "inserted above line ten", "Escape", "g", "g", "d", "d"}},
    {"DialogBox",
     "exec dialog --no-shadow --msgbox 'The terminal draws this box as the program describes it.' 10 44",
     {}},
};

// With a header that does not change (the host's name) and only a sleeping
// process of the test's ($SLEEPER) in the list.
const ScreenCase kHtop = {
    "Htop",
    "mkdir -p h/.config/htop; printf "
    "'htop_version=3.2.2\\nconfig_reader_min_version=3\\nheader_layout=two_50_50\\n"
    "column_meters_0=Hostname\\ncolumn_meter_modes_0=2\\ncolumn_meters_1=Blank\\ncolumn_meter_modes_1=2\\n' "
    "> "
    "h/htoprc.$$; mv -f h/htoprc.$$ h/.config/htop/htoprc; HOME=$PWD/h XDG_CONFIG_HOME=$PWD/h/.config exec htop -d 100 -p $SLEEPER",
    {},
    "LC_ALL=C"};

// Each terminal in a pane of its own screen's size.
struct TextTerminal {
    const char* program;
    unsigned rows, columns;
};
constexpr TextTerminal kTerminals[] = {{"viovtterm", 24, 80}, {"viobbsterm", 25, 80}};
constexpr TextTerminal kWideVt100 = {"viovtterm", 43, 132};

struct Combination {
    const TextTerminal* terminal;
    const ScreenCase* screen;
    const char* charset;  // the line's
    std::string name;
};

// Every screen on a UTF-8 line; line drawing on a code page 437 line too,
// where the terminal's own characters go as they are.
std::vector<Combination> Combinations() {
    std::vector<Combination> all;
    for (const TextTerminal& terminal : kTerminals)
        for (const ScreenCase& c : kCases) {
            all.push_back({&terminal, &c, "utf-8", std::string(terminal.program) + "_" + c.name});
            if (std::string(c.name) == "DialogBox")
                all.push_back(
                    {&terminal, &c, "cp437", std::string(terminal.program) + "_" + c.name + "_cp437"});
        }
    for (const ScreenCase& c : kCases)
        if (std::string(c.name) == "LessPagesBack" || std::string(c.name) == "VimOpensAndDeletesLines")
            all.push_back({&kWideVt100, &c, "utf-8", std::string("viovtterm_132x43_") + c.name});
    all.push_back({&kWideVt100, &kHtop, "cp437", "viovtterm_132x43_Htop_cp437"});
    return all;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class FullScreenProgram : public ::testing::TestWithParam<Combination> {
protected:
    void Start(const std::string& window, const TextTerminal& size, std::vector<std::string> program) {
        std::vector<std::string> args = {"new-session", "-d",
                                         "-x",          std::to_string(size.columns),
                                         "-y",          std::to_string(size.rows),
                                         "-s",          window,
                                         "-c",          tmux_.Directory().string(),
                                         "-e",          "SLEEPER=" + std::to_string(sleeper_.pid())};
        args.insert(args.end(), program.begin(), program.end());
        tmux_.Run(args);
    }
    std::vector<std::string> Screen(const std::string& window) {
        std::istringstream text(tmux_.Run({"capture-pane", "-p", "-t", window}).out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    TmuxServer tmux_{"terminfo-e2e", "set -g status off\nset -g history-limit 0\n"};
    testsupport::Child sleeper_{{"sleep", "600"}, {}};
};

TEST_P(FullScreenProgram, DrawsAsInAPlainPane) {
    ASSERT_TRUE(tmux_.Made());
    const Combination& c = GetParam();
    const std::string log = (tmux_.Directory() / "kaltrix.log").string();
    // Under kaltrix the program speaks the line's character set, which kaltrix
    // turns into the terminal's cells; the plain pane speaks UTF-8, as tmux's
    // capture shows its line drawing only then as the characters drawn.
    Start("ours", *c.terminal,
          {kBin + "/kaltrix", "--log", log, "--term", kBin + "/" + c.terminal->program, "--charset", c.charset,
           "--exec", "/bin/sh", "-c", c.screen->script});
    Start("plain", *c.terminal, {"/usr/bin/env", c.screen->plainLocale, "/bin/sh", "-c", c.screen->script});
    // Each key once both panes show the same screen above the bottom line
    // (where our start-up hint goes), so neither program can miss a key while
    // it starts: less flushes what was typed before it.
    auto above = [](std::vector<std::string> lines) {
        if (!lines.empty()) lines.pop_back();
        return lines;
    };
    auto drawn = [](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(), [](auto& l) { return !l.empty(); });
    };
    for (const std::string& key : c.screen->keys) {
        EXPECT_TRUE(testsupport::WaitFor([&] {
            std::vector<std::string> reference = Screen("plain");
            return drawn(reference) && above(Screen("ours")) == above(reference);
        })) << "before " << key << ":\n" << Joined(Screen("ours")) << "-- the plain pane:\n"
                << Joined(Screen("plain"));
        for (const char* window : {"ours", "plain"}) tmux_.Run({"send-keys", "-t", window, key});
    }
    // The terminal's start-up hint covers the bottom line for its first
    // seconds; two blank panes (neither program has drawn yet) say nothing.
    std::vector<std::string> ours, reference;
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
        ours = Screen("ours");
        reference = Screen("plain");
        if (ours == reference && drawn(reference)) break;
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(drawn(reference)) << "the plain pane never showed the program";
    EXPECT_EQ(Joined(ours), Joined(reference));
}

INSTANTIATE_TEST_SUITE_P(BothTerminals, FullScreenProgram, ::testing::ValuesIn(Combinations()),
                         testsupport::ParamName());

// less finds every capability it needs in both entries: it shows the file at
// once, without stopping on "terminal is not fully functional" for a key.
TEST(TerminfoEntries, LessStartsWithoutAWarning) {
    TmuxServer tmux("terminfo-less", "set -g status off\n");
    ASSERT_TRUE(tmux.Made());
    for (const TextTerminal& terminal : kTerminals) {
        const std::string window = terminal.program;
        tmux.Run({"new-session", "-d", "-x", "80", "-y", std::to_string(terminal.rows), "-s", window, "-c",
                  tmux.Directory().string(), kBin + "/kaltrix", "--log", (tmux.Directory() / "comm.log").string(),
                  "--term", kBin + "/" + terminal.program, "--exec", "/bin/sh", "-c",
                  // The line takes the terminal's size before less starts,
                  // so that no resize ends less's wait for a key.
                  "until [ \"$(stty size)\" = \"" + std::to_string(terminal.rows) +
                      " 80\" ]; do sleep 0.05; done; seq 1 200 > numbers; exec less numbers"});
        std::string screen;
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            screen = tmux.Run({"capture-pane", "-p", "-t", window}).out;
            if (screen.find("\n20\n") != std::string::npos) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(screen.find("WARNING"), std::string::npos) << terminal.program << ":\n" << screen;
        EXPECT_EQ(screen.rfind("1\n2\n3\n", 0), 0u) << terminal.program << ":\n" << screen;
        tmux.Run({"kill-session", "-t", window});
    }
}

// On a program line the VT100 terminal's entry offers eight colours and the
// terminal shows them: tput's red reaches the pane as red, and sgr0 ends it.
TEST(TerminfoEntries, Vt100ShowsTheColoursItsEntryOffers) {
    TmuxServer tmux("terminfo-colours", "set -g status off\n");
    ASSERT_TRUE(tmux.Made());
    tmux.Run({"new-session", "-d", "-x", "80", "-y", "24", "-s", "colours", "-c", tmux.Directory().string(),
              kBin + "/kaltrix", "--log", (tmux.Directory() / "comm.log").string(), "--term", kBin + "/viovtterm",
              "--exec", "/bin/sh", "-c",
              "echo colours $(tput colors); tput setaf 1; echo red; tput sgr0; echo plain; exec sleep 30"});
    std::string screen;
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
        screen = tmux.Run({"capture-pane", "-p", "-e", "-t", "colours"}).out;
        if (screen.find("plain") != std::string::npos) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_NE(screen.find("colours 8"), std::string::npos) << screen;
    // The attributes that hold where a word starts: the last SGR before it.
    auto sgrBefore = [&screen](const char* word) {
        const std::size_t at = screen.find(word);
        if (at == std::string::npos) return std::string("(no ") + word + ")";
        const std::size_t start = screen.rfind("\x1b[", at);
        return start == std::string::npos ? std::string() : screen.substr(start, screen.find('m', start) - start);
    };
    EXPECT_NE(sgrBefore("red").find("31"), std::string::npos) << screen;
    EXPECT_EQ(sgrBefore("plain").find("31"), std::string::npos) << screen;
}

}  // namespace

namespace {

// Our entry is known where ncurses looks by itself (here ~/.terminfo, as
// `kaltrix --install-terminfo` puts it for a build tree; an installed suite
// has it in /usr/share/terminfo): a program that clears TERMINFO_DIRS and
// another user reached with su still draw, and a program line that leaves
// the machine (ssh-like: it clears TERMINFO_DIRS and HOME, as the far end of
// ssh has neither) gets a name every system has.
TEST(TerminalName, IsKnownWithoutTheSessionsTerminfoDirectoriesAndToProgramsThatLeave) {
    TmuxServer tmux("terminfo-name", "set -g status off\nset -g history-limit 0\n");
    ASSERT_TRUE(tmux.Made());
    const std::filesystem::path dir = tmux.Directory();
    const std::string home = "HOME=" + (dir / "home").string();
    ASSERT_EQ(testsupport::RunProgram({"/usr/bin/env", home, kBin + "/kaltrix", "--install-terminfo"}).status,
              0);
    testsupport::WriteFile(dir / "ssh", "#!/bin/sh\nexec env -u TERMINFO_DIRS -u HOME \"$@\"\n");
    std::filesystem::permissions(dir / "ssh", std::filesystem::perms::owner_all);
    const bool root = geteuid() == 0;
    const std::string local =
        "env -u TERMINFO_DIRS tput cols > cols.out 2>&1; " +
        std::string(root ? "su nobody -s /bin/sh -c 'tput clear' > su.out 2>&1; echo $? > su.code; " : "") +
        "touch local.done; exec sleep 30";
    const std::string leaving =
        "echo $TERM > term.out; clear > clear.out 2>&1; echo $? > clear.code; exec sleep 30";
    auto start = [&](const std::string& window, std::vector<std::string> line) {
        std::vector<std::string> args = {"new-session",
                                         "-d",
                                         "-x",
                                         "132",
                                         "-y",
                                         "43",
                                         "-s",
                                         window,
                                         "-c",
                                         dir.string(),
                                         "-e",
                                         home,
                                         kBin + "/kaltrix",
                                         "--log",
                                         (dir / (window + ".log")).string(),
                                         "--term",
                                         kBin + "/viovtterm",
                                         "--exec"};
        args.insert(args.end(), line.begin(), line.end());
        tmux.Run(args);
    };
    start("local", {"/bin/sh", "-c", local});
    start("leaving", {(dir / "ssh").string(), "/bin/sh", "-c", leaving});
    auto ready = [&](const char* file) {
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            if (std::filesystem::exists(dir / file)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    ASSERT_TRUE(ready("local.done")) << testsupport::ReadFile(dir / "local.log");
    EXPECT_EQ(testsupport::ReadFile(dir / "cols.out"), "132\n");
    if (root) {
        EXPECT_EQ(testsupport::ReadFile(dir / "su.code"), "0\n") << testsupport::ReadFile(dir / "su.out");
        EXPECT_NE(testsupport::ReadFile(dir / "su.out").find("\x1b[H\x1b[J"), std::string::npos);
    }
    ASSERT_TRUE(ready("clear.code")) << testsupport::ReadFile(dir / "leaving.log");
    EXPECT_EQ(testsupport::ReadFile(dir / "term.out"), "vt100\n");
    EXPECT_EQ(testsupport::ReadFile(dir / "clear.code"), "0\n") << testsupport::ReadFile(dir / "clear.out");
}

}  // namespace
