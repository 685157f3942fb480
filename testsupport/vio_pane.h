// The tmux pane that the text-mode terminals' end-to-end tests drive: kaltrix
// with viovtterm or viobbsterm in a pane of fixed size, a program on its
// line, the pane's screen and cursor read back, keys typed into it. Each
// test has a tmux server of its own, its socket in the test's private
// directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/wait_for.h"
#include "testsupport/files.h"
#include "testsupport/tmux_server.h"

namespace vio_pane {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ReadFile;

inline const std::string kBin = KALTRIX_BIN_DIR;

using testsupport::WaitFor;

class VioPane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_.Made());
        fs::create_directories(UserProfile().parent_path());
    }
    // The user's comm.ini of the panes: each test has settings places of its
    // own (XDG_CONFIG_HOME and XDG_STATE_HOME in its directory).
    fs::path UserProfile() const { return dir_ / "config/kaltrix/comm.ini"; }

    std::string Tmux(const std::vector<std::string>& args) { return tmux_.Run(args).out; }
    // A pane of the given size running `kaltrix` with the terminal, these
    // options and a shell script as its line.
    void Start(const std::string& terminal, unsigned rows, const std::string& script,
               const std::string& window = "t", bool keepWhenDead = false,
               const std::vector<std::string>& commOptions = {}) {
        std::vector<std::string> options = commOptions;
        options.insert(options.end(), {"--exec", "/bin/sh", "-c", script});
        StartComm(terminal, rows, options, window, keepWhenDead);
    }
    // A pane of the given size running `kaltrix` with the terminal and these
    // options; a pane kept after its end (to read its modes) is the only
    // thing that outlives a test process killed before its tear-down.
    // Such a pane runs kaltrix under a shell that writes the pane's tty modes
    // before and after (<window>.before, <window>.after) and then kaltrix's exit
    // code (<window>.code): tmux 3.3a built with libutempter sets SIGCHLD to
    // its default while it removes the pane's utmp record on the tty's close,
    // so the SIGCHLD of a pane process that ends just then is lost and
    // #{pane_dead_status} stays empty. The shell stays a moment after kaltrix:
    // what kaltrix printed last is on the pane only while it lives (tmux 3.3a
    // shows a dead pane without it).
    void StartComm(const std::string& terminal, unsigned rows, const std::vector<std::string>& options,
                   const std::string& window, bool keepWhenDead) {
        std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(paneColumns_), "-y",
                                         std::to_string(rows), "-s", window, "-c", dir_.string()};
        args.insert(args.end(), {"-e", "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "-e",
                                 "XDG_STATE_HOME=" + (dir_ / "state").string()});
        for (const std::string& variable : environment_) args.insert(args.end(), {"-e", variable});
        if (keepWhenDead)
            args.insert(args.end(),
                        {"/bin/sh", "-c",
                         "stty -g > \"$0.before\"; \"$@\"; code=$?; { stty -g; stty -a; } > \"$0.after\"; "
                         "echo $code > \"$0.code\"; sleep 0.3",
                         window});
        args.insert(args.end(), {kBin + "/kaltrix", "--log", (dir_ / (window + ".log")).string(), "--term",
                                 kBin + "/" + terminal});
        args.insert(args.end(), options.begin(), options.end());
        if (keepWhenDead) args.insert(args.end(), {";", "set-option", "-t", window, "remain-on-exit", "on"});
        Tmux(args);
    }
    // The tty of a pane kept after its end is back in the modes it had: line
    // editing, echo, signals and output processing on.
    void ExpectModesRestored(const std::string& window) {
        std::string before = ReadFile(dir_ / (window + ".before")),
                    after = ReadFile(dir_ / (window + ".after"));
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(after.substr(0, after.find('\n') + 1), before);
        std::istringstream words(after);
        std::vector<std::string> modes{std::istream_iterator<std::string>(words), {}};
        for (const char* mode : {"icanon", "echo", "isig", "opost"})
            EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << mode << " in\n" << after;
    }
    // kaltrix's exit code in a pane kept after its end, once the pane has ended.
    std::string EndedWith(const std::string& window) {
        std::string code;
        WaitFor([&] {
            code = ReadFile(dir_ / (window + ".code"));
            return !code.empty() && Show("#{pane_dead}", window) == "1";
        });
        return code;
    }
    // The same script straight in a pane of its own: the reference screen.
    void StartPlain(unsigned rows, const std::string& script, const std::string& window) {
        Tmux({"new-session", "-d", "-x", std::to_string(paneColumns_), "-y", std::to_string(rows), "-s",
              window, "-c", dir_.string(), "/bin/sh", "-c", script});
    }
    std::vector<std::string> Screen(const std::string& window = "t", bool escapes = false) {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", window};
        if (escapes) args.push_back("-e");
        std::istringstream text(Tmux(args));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    std::string Line(unsigned n, const std::string& window = "t") {
        std::vector<std::string> lines = Screen(window);
        return n < lines.size() ? lines[n] : "";
    }
    std::string Show(const std::string& format, const std::string& window = "t") {
        std::string s = Tmux({"display-message", "-p", "-t", window, format});
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void Keys(const std::vector<std::string>& keys, const std::string& window = "t") {
        for (const std::string& k : keys) {
            Tmux({"send-keys", "-t", window, k});
            std::this_thread::sleep_for(60ms);
        }
    }
    // The screen's lines, one after another, for a failure's message.
    std::string ScreenText(const std::string& window = "t") {
        std::string all;
        for (const std::string& line : Screen(window)) all += line + "\n";
        return all;
    }
    bool ScreenHas(const std::string& text, const std::string& window = "t") {
        for (const std::string& l : Screen(window))
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // kaltrix's log of the session in that window.
    std::string Log(const std::string& window = "t") { return ReadFile(dir_ / (window + ".log")); }
    pid_t TerminalPid(const std::string& window = "t") {
        std::string log = Log(window);
        std::size_t at = log.find("started, process ");
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 17);
    }

    std::vector<std::string> environment_;  // NAME=value for the panes started next
    unsigned paneColumns_ = 80;             // the width of the panes started next
    TmuxServer tmux_{"termvio-e2e", "set -g status off\nset -g history-limit 0\n"};
    const fs::path& dir_ = tmux_.Directory();
};

}  // namespace vio_pane
