// The text-mode terminals' screen size, end to end through kaltrix in tmux
// panes of 132 x 43 that are then resized to 160 x 50: what the program on
// the line sees (`stty size` at its start and on each SIGWINCH), vim
// redrawing to the new size, and what a telnet server hears (the terminal's
// types in turn and NAWS) and gives its own program as the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/telnet_server.h"
#include "testsupport/vio_pane.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;

// Writes its size at its start and again on every SIGWINCH, into `file`.
std::string SizeWatcher(const std::string& file) {
    return "stty size > " + file + "; trap 'stty size >> " + file + "' WINCH; while :; do sleep 0.1; done";
}

// Under the telnet server, whose pseudo-terminal is no controlling terminal
// (so no SIGWINCH comes): each size it is given, once the client has told one.
std::string SizePoller(const std::string& file) {
    return "last='0 0'; while :; do size=$(stty size); if [ \"$size\" != \"$last\" ]; then echo \"$size\" >> " +
           file + "; last=$size; fi; sleep 0.05; done";
}

class SizedPane : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        paneColumns_ = 132;
    }
    void ResizeTo160x50(const std::string& window) {
        Tmux({"resize-window", "-t", window, "-x", "160", "-y", "50"});
    }
};

TEST_F(SizedPane, TheProgramSeesTheScreenAndEachResizeOfAScreenThatFollowsItsWindow) {
    struct Case {
        const char* window;
        const char* terminal;
        std::vector<std::string> options;
        const char* sizes;  // what the program saw, once the panes are 160 x 50
    } cases[] = {
        {"vt", "viovtterm", {}, "43 132\n50 160\n"},
        {"bbs", "viobbsterm", {}, "25 80\n"},
        {"bbsauto", "viobbsterm", {"--size", "auto"}, "43 132\n50 160\n"},
        {"vtfixed", "viovtterm", {"--size", "30x100"}, "30 100\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--exec", "/bin/sh", "-c", SizeWatcher(std::string(c.window) + ".sizes")});
        StartComm(c.terminal, 43, options, c.window, false);
    }
    for (const Case& c : cases) {
        const std::string first = std::string(c.sizes).substr(0, std::string(c.sizes).find('\n') + 1);
        ASSERT_TRUE(WaitFor([&] { return ReadFile(dir_ / (std::string(c.window) + ".sizes")) == first; }))
            << c.window << ": " << ReadFile(dir_ / (std::string(c.window) + ".sizes")) << Log(c.window);
    }
    for (const Case& c : cases) ResizeTo160x50(c.window);
    for (const Case& c : cases) {
        // A screen of its own size never changes; the others' change shows it was told in time.
        EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / (std::string(c.window) + ".sizes")) == c.sizes; }))
            << c.window << ": " << ReadFile(dir_ / (std::string(c.window) + ".sizes")) << Log(c.window);
    }
}

// vim fills the screen and, after the resize, the larger one: a line of 150
// characters takes two rows of 132 and then one of 160, and the ruler stands
// on the last row each time.
TEST_F(SizedPane, VimRedrawsToTheNewSize) {
    std::string text(150, 'x');
    text.replace(140, 10, "0123456789");
    WriteFile(dir_ / "wide.txt", text + "\nsecond line\n");
    Start("viovtterm", 43,
          "exec vim -u NONE -i NONE -N -n --cmd 'set ttimeout ttimeoutlen=20 ruler laststatus=0' wide.txt");
    auto shows = [&](unsigned rows, const std::string& second) {
        std::vector<std::string> screen = Screen();
        return screen.size() == rows && screen[1] == second && screen[rows - 2] == "~" &&
               screen[rows - 1].find("1,1") != std::string::npos;
    };
    EXPECT_TRUE(WaitFor([&] { return shows(43, text.substr(132)); })) << Screen()[1] << "\n" << Screen().back();
    ResizeTo160x50("t");
    EXPECT_TRUE(WaitFor([&] { return shows(50, "second line"); })) << Screen()[1] << "\n" << Screen().back();
    EXPECT_EQ(Screen()[0], text);
}

// Through a telnet server: it hears WILL TERMINAL-TYPE and WILL NAWS, the
// types in turn (the last one twice, then the first again), the size on
// agreeing and after the resize, and hands that size to its own program.
TEST_F(SizedPane, ATelnetServerHearsTheTerminalsTypesAndEachSize) {
    struct Case {
        const char* window;
        const char* terminal;
        std::vector<std::string> types;
        const char* firstSize, *resized;  // NAWS as heard
        const char* sizes;                // what the server's program saw
    } cases[] = {
        {"vt", "viovtterm", {"VT100", "DEC-VT100", "DEC-VT100", "VT100"}, "NAWS 132 43", "NAWS 160 50",
         "43 132\n50 160\n"},
        {"bbs", "viobbsterm", {"ANSI", "ANSI-BBS", "ANSI-BBS", "ANSI"}, "NAWS 80 25", "", "25 80\n"},
    };
    std::vector<std::unique_ptr<testsupport::TelnetServer>> servers;
    for (const Case& c : cases) {
        servers.push_back(std::make_unique<testsupport::TelnetServer>(
            std::vector<std::string>{"/bin/sh", "-c", SizePoller(std::string(c.window) + ".sizes")},
            dir_.string(), ""));
        StartComm(c.terminal, 43, {"--tcp", servers.back()->Address(), "--telnet"}, c.window, false);
    }
    auto heard = [](testsupport::TelnetServer& server, const std::string& what) {
        std::vector<std::string> all = server.Heard();
        return std::find(all.begin(), all.end(), what) != all.end();
    };
    auto typesHeard = [](testsupport::TelnetServer& server) {
        std::vector<std::string> types;
        for (const std::string& event : server.Heard())
            if (event.rfind("TTYPE ", 0) == 0) types.push_back(event.substr(6));
        return types;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.window);
        testsupport::TelnetServer& server = *servers[i];
        // The last type is the first one again: wait for the whole cycle, not its first name.
        ASSERT_TRUE(WaitFor([&] { return heard(server, c.firstSize) && typesHeard(server).size() >= c.types.size(); }))
            << Log(c.window);
        EXPECT_TRUE(heard(server, "WILL 24"));
        EXPECT_TRUE(heard(server, "WILL 31"));
        EXPECT_EQ(typesHeard(server), c.types);
    }
    for (const Case& c : cases) ResizeTo160x50(c.window);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.window);
        EXPECT_TRUE(WaitFor([&] { return ReadFile(dir_ / (std::string(c.window) + ".sizes")) == c.sizes; }))
            << ReadFile(dir_ / (std::string(c.window) + ".sizes")) << Log(c.window);
        if (*c.resized) {
            EXPECT_TRUE(WaitFor([&] { return heard(*servers[i], c.resized); }));
        }
    }
    std::vector<std::string> bbs = servers[1]->Heard();
    EXPECT_EQ(std::count_if(bbs.begin(), bbs.end(), [](const std::string& e) { return e.rfind("NAWS", 0) == 0; }),
              1)
        << "a screen of its own size tells it once";
}

}  // namespace
