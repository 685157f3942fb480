// The REXX control of a windowed session, end to end on a display of the
// test's own (Xvfb, keys and clicks by xdotool): kaltrix beside a windowed
// terminal (the test on its pipes) shows the control when asked, runs the
// scripts the terminal names in it, on the session's line, "~Stop Prog"
// halts one of them, PULL asks in the input dialog, and the session's end
// halts every script within 2 s.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "comm_run.h"
#include "corelib/profile.h"
#include "session_steps.h"
#include "testsupport/wait_for.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;

using testsupport::WaitFor;

class RexxControlSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Started()) << "Xvfb did not start";
        setenv("DISPLAY", display.Name().c_str(), 1);
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    // kaltrix on a mirroring far end, with a windowed terminal (the fake one,
    // under the windowed terminal's name) and a script directory.
    void Begin(const std::vector<std::pair<std::string, std::string>>& scripts) {
        mkdir(scriptDir.c_str(), 0700);
        for (const auto& [name, source] : scripts) WriteFile(scriptDir + "/" + name, source);
        {
            ProfileFile profile(ini.c_str(), 0);
            ASSERT_EQ(profile.WriteString("ComServer", "ScriptFileLoc", scriptDir.c_str()), 1u);
        }
        std::string term = run.Directory() + "/pmvtterm";
        std::filesystem::create_symlink(testsupport::Bin("host_fake_term"), term);
        run.Start({"--ini", ini, "--exec", Peer(), "mirror"}, {display.Environment()}, term);
        ASSERT_TRUE(run.WaitForTerminal()) << run.Stderr();
        ASSERT_TRUE(run.ConnectData());
        ASSERT_TRUE(run.ConnectMessages());
        ASSERT_TRUE(run.AnswerQueries());
        ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    }

    void RunScript(const std::string& typed) {
        ASSERT_TRUE(
            SendRecord(run.Messages(), PipeMessage::Long(TM_RUN_SCRIPT, 0, 0, typed.data(), typed.size())));
    }

    std::string Tool(const std::vector<std::string>& argv) {
        testsupport::RunOptions options;
        options.limit = 10s;
        return testsupport::RunProgram(argv, options).out;
    }
    // A visible window of this title, or empty.
    std::string Shown(const std::string& title) {
        std::string id;
        std::istringstream(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})) >> id;
        return id;
    }
    // The same, once it is there.
    std::string Window(const std::string& title) {
        std::string id;
        WaitFor([&] { return !(id = Shown(title)).empty(); });
        return id;
    }
    void Keys(const std::string& window, const std::vector<std::string>& keys) {
        Tool({"xdotool", "windowfocus", "--sync", window});
        std::this_thread::sleep_for(200ms);
        for (const std::string& key : keys) {
            Tool({"xdotool", "key", "--delay", "30", key});
            std::this_thread::sleep_for(100ms);
        }
    }
    // The visible windows of kaltrix's own class: a pop-up menu adds one.
    std::size_t HostWindows() {
        std::istringstream ids(Tool({"xdotool", "search", "--onlyvisible", "--class", "kaltrix"}));
        return std::distance(std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>());
    }
    // The control's pop-up menu over a record, open for the next key.
    void PopUpMenu(const std::string& control, const char* y) {
        const std::size_t before = HostWindows();
        Tool({"xdotool", "mousemove", "--window", control, "150", y, "click", "3"});
        WaitFor([&] { return HostWindows() > before; });
    }
    bool Logged(const std::string& text) {
        return WaitFor([&] { return run.Log().find(text) != std::string::npos; });
    }
    // Asks kaltrix to quit and closes as a terminal does; kaltrix's time from
    // the terminal's end to its own.
    std::chrono::milliseconds Close() {
        kill(run.commPid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            std::optional<PipeMessage> record = ReadRecord(run.Messages());
            if (!record || record->code == TM_CLOSE) break;
        }
        EXPECT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_CLOSE_ACK)));
        run.EndTerminal(0);
        auto closed = std::chrono::steady_clock::now();
        EXPECT_EQ(run.ExitCode(), 0) << run.Log() << run.Stderr();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     closed);
    }

    testsupport::VirtualDisplay display;
    CommRun run;
    std::string scriptDir = run.Directory() + "/scripts";
    std::string ini = run.Directory() + "/comm.ini";
};

// Sends its argument, then waits for the line until halted.
constexpr char Waiter[] =
    "parse arg word\ncall CommSend word\ndo forever\n  call CommWaitFor 'never', 0.2\nend\n";

TEST_F(RexxControlSession, ThreeScriptsRunInTheControlStopProgHaltsOneAndTheEndHaltsTheRest) {
    Begin({{"a.rex", Waiter}, {"b.rex", Waiter}, {"c.rex", Waiter}});
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_SHOW_REXX_CONTROL)));
    std::string control = Window("REXX Control");
    ASSERT_FALSE(control.empty()) << run.Log() << Tool({"xwininfo", "-root", "-tree"});
    for (const char* script : {"a.rex A", "b.rex B", "c.rex C"}) {
        RunScript(script);
        // Each sends its argument on the line, and the far end sends it back.
        EXPECT_EQ(ReadBytes(run.Data(), 1), std::string(1, script[6])) << run.Log();
    }
    // The pop-up menu over the second record (b.rex), and its "~Stop Prog".
    PopUpMenu(control, "47");
    Tool({"xdotool", "key", "s"});
    EXPECT_TRUE(Logged("b.rex ended with return code 255")) << run.Log();
    // The halt's trace lines are news to the user: the trace window shows
    // them, and stays after the script.
    EXPECT_FALSE(Window("Error/Trace Output .*b.rex").empty()) << Tool({"xwininfo", "-root", "-tree"});
    EXPECT_TRUE(Shown("There is output in the trace window").empty()) << "no notice box over it";
    std::string log = run.Log();
    EXPECT_EQ(log.find("a.rex ended"), std::string::npos) << log;
    EXPECT_EQ(log.find("c.rex ended"), std::string::npos) << log;
    std::chrono::milliseconds ended = Close();
    // The control's end waits for every script it runs, and then ends.
    EXPECT_LT(ended, testsupport::kHangBound);
}

TEST_F(RexxControlSession, PullAsksInTheInputDialogAndEscGivesAnEmptyLine) {
    Begin({{"ask.rex", "do 2\n  parse pull line\n  call CommSend '[' || line || ']'\nend\n"}});
    RunScript("ask.rex");
    std::string dialog = Window("Rexx Input");
    ASSERT_FALSE(dialog.empty()) << run.Log();
    std::string focused;
    EXPECT_TRUE(WaitFor([&] {
        std::istringstream(Tool({"xdotool", "getwindowfocus", "-f"})) >> focused;
        return focused == dialog;
    })) << "the dialog takes the keyboard: " << focused << " not " << dialog;
    Keys(dialog, {"h", "e", "l", "l", "o", "Return"});
    EXPECT_EQ(ReadBytes(run.Data(), 7), "[hello]");
    dialog = Window("Rexx Input");
    ASSERT_FALSE(dialog.empty());
    Keys(dialog, {"x", "Escape"});
    EXPECT_EQ(ReadBytes(run.Data(), 2), "[]");
    EXPECT_TRUE(Logged("ask.rex ended")) << run.Log();
    Close();
}

// A file manager's drag: the file dropped on the control's background
// starts, and what it sends reaches the line.
TEST_F(RexxControlSession, AScriptFileDroppedOnTheControlRunsOnTheLine) {
    Begin({{"dropped.rex", "call CommSend 'dropped'\n"}});
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_SHOW_REXX_CONTROL)));
    std::string control = Window("REXX Control");
    ASSERT_FALSE(control.empty()) << run.Log();
    testsupport::Child source({testsupport::Bin("host_drag_source"), scriptDir + "/dropped.rex"}, {});
    std::string from = Window("drag source");
    ASSERT_FALSE(from.empty());
    Tool({"xdotool", "mousemove", "--window", from, "80", "60", "mousedown", "1"});
    for (int step = 0; step < 6; ++step) {
        std::this_thread::sleep_for(100ms);
        Tool({"xdotool", "mousemove", "--window", control, std::to_string(150 + 10 * step), "180"});
    }
    std::this_thread::sleep_for(200ms);
    Tool({"xdotool", "mouseup", "1"});
    EXPECT_EQ(ReadBytes(run.Data(), 7, 5000), "dropped") << run.Log();
    EXPECT_TRUE(Logged("dropped.rex ended with return code 0")) << run.Log();
    Close();
}

// The session ends while the trace window of a stopped script is open:
// kaltrix still ends cleanly, at once.
TEST_F(RexxControlSession, TheSessionEndsWhileATraceWindowIsOpen) {
    Begin({{"a.rex", Waiter}});
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_SHOW_REXX_CONTROL)));
    std::string control = Window("REXX Control");
    ASSERT_FALSE(control.empty()) << run.Log();
    RunScript("a.rex A");
    EXPECT_EQ(ReadBytes(run.Data(), 1), "A");
    PopUpMenu(control, "29");
    Tool({"xdotool", "key", "s"});
    ASSERT_FALSE(Window("Error/Trace Output .*a.rex").empty());
    EXPECT_LT(Close(), testsupport::kHangBound);
}

}  // namespace
