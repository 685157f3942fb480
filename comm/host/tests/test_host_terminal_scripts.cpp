// Scripts beside a terminal, as the terminal starts and answers them: several
// at once on one line, each seeing the line from its own start; a script the
// user names (TM_RUN_SCRIPT) found in "ScriptFileLoc"; the directory asked
// for (TM_QUERY_SCRIPT_DIRECTORY); a PULL asked on the terminal and answered
// (TM_PULL_REQUEST, TM_PULL_ANSWER); the session's end halting every script.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "comm_run.h"
#include "corelib/profile.h"
#include "host/scripts/script_set.h"
#include "session_steps.h"
#include "testsupport/wait_for.h"
#include "testsupport/files.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// A session on a mirroring far end whose comm.ini names a script directory
// holding the given scripts.
class TerminalScripts : public testing::Test {
protected:
    void Begin(const std::vector<std::pair<std::string, std::string>>& scripts,
               const std::vector<std::string>& more = {}) {
        mkdir(scriptDir.c_str(), 0700);
        for (const auto& [name, source] : scripts) WriteFile(scriptDir + "/" + name, source);
        {
            ProfileFile profile(ini.c_str(), 0);
            ASSERT_EQ(profile.WriteString("ComServer", "ScriptFileLoc", scriptDir.c_str()), 1u);
        }
        std::vector<std::string> args{"--ini", ini};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--exec", Peer(), "mirror"});
        Connect(run, args);
        ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    }

    void RunScript(const std::string& typed) {
        ASSERT_TRUE(
            SendRecord(run.Messages(), PipeMessage::Long(TM_RUN_SCRIPT, 0, 0, typed.data(), typed.size())));
    }

    // The next record of this code; others on the way are passed over.
    std::optional<PipeMessage> Next(std::uint32_t code) {
        for (int i = 0; i < 50; ++i) {
            std::optional<PipeMessage> record = ReadRecord(run.Messages());
            if (!record || record->code == code) return record;
        }
        return std::nullopt;
    }

    // Asks kaltrix to quit and closes as a terminal does.
    void Close() {
        kill(run.commPid, SIGTERM);
        std::optional<PipeMessage> close = Next(TM_CLOSE);
        ASSERT_TRUE(close);
        EXPECT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_CLOSE_ACK)));
        run.EndTerminal(0);
    }

    // Waits for the script log (or another file) to hold the text.
    bool Logged(const std::string& text, const std::string& file = "") {
        for (int i = 0; i < 1000; ++i) {
            if (ReadFile(file.empty() ? scriptLog : file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CommRun run;
    std::string scriptDir = run.Directory() + "/scripts";
    std::string ini = run.Directory() + "/comm.ini";
    std::string scriptLog = run.Directory() + "/kaltrix.log.script";
    std::string hostLog = run.Directory() + "/kaltrix.log";
};

TEST_F(TerminalScripts, SeveralRunAtOnceEachSeeingTheLineFromItsOwnStart) {
    Begin({{"first.rex",
            "if CommWaitFor('ping', 10) = 0 then exit 1\n"
            "say 'first heard ping'\n"
            "if CommWaitFor('pong', 10) = 0 then exit 2\n"
            "say 'first heard pong'\n"},
           {"second.rex",
            "parse arg word rest\n"
            "say 'second found [' || CommRead(100, 0.3) || ']'\n"
            "call CommSend word\n"
            "if CommWaitFor(word, 10) then say 'second heard' word '[' || rest || ']'\n"}},
          {"--script", scriptDir + "/first.rex"});
    // Typed on the terminal, it reaches the line and comes back.
    ASSERT_TRUE(WriteBytes(run.Data(), "ping"));
    EXPECT_EQ(ReadBytes(run.Data(), 4), "ping");
    EXPECT_TRUE(Logged("first heard ping")) << ReadFile(scriptLog) << run.Log();
    // The second starts after the ping: it never sees it, and what it sends
    // comes back to both.
    RunScript("second.rex pong  two words ");
    EXPECT_EQ(ReadBytes(run.Data(), 4), "pong");
    EXPECT_TRUE(Logged("second.rex] say: second found []")) << ReadFile(scriptLog);
    // The arguments as typed, but for the blank that ends the name.
    EXPECT_TRUE(Logged("second heard pong [ two words ]")) << ReadFile(scriptLog);
    EXPECT_TRUE(Logged("first heard pong")) << ReadFile(scriptLog);
    EXPECT_TRUE(Logged("first.rex ended with return code 0", hostLog)) << run.Log();
    EXPECT_TRUE(Logged("second.rex ended with return code 0", hostLog)) << run.Log();
    Close();
    ExpectCleanEnd(run);
}

TEST_F(TerminalScripts, TheDirectoryIsAskedForAndAScriptThatCannotBeReadIsToldOnTheTerminal) {
    Begin({});
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_QUERY_SCRIPT_DIRECTORY)));
    std::optional<PipeMessage> directory = Next(TM_SCRIPT_DIRECTORY);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->Text(), scriptDir);
    for (const std::string& typed :
         {std::string("missing.rex arg"), std::string("\"no such\" x"), std::string(".")}) {
        RunScript(typed);
        std::optional<PipeMessage> told = Next(TM_SCRIPT_LINE);
        ASSERT_TRUE(told) << typed;
        EXPECT_EQ(told->Text().rfind("cannot read the script " + scriptDir + "/", 0), 0u) << told->Text();
    }
    RunScript("   ");
    std::optional<PipeMessage> told = Next(TM_SCRIPT_LINE);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->Text(), "no script named");
    EXPECT_NE(run.Log().find("cannot read the script " + scriptDir + "/missing.rex: No such file"),
              std::string::npos)
        << run.Log();
    Close();
    ExpectCleanEnd(run);
}

TEST_F(TerminalScripts, ScriptsBeyondTheMostAtOnceAreRefusedAndTold) {
    Begin({{"wait.rex", "call CommWaitFor 'never', 3600\n"}});
    for (std::size_t i = 0; i < host::ScriptSet::MostAtOnce; ++i) RunScript("wait.rex");
    RunScript("wait.rex");
    std::optional<PipeMessage> told = Next(TM_SCRIPT_LINE);
    ASSERT_TRUE(told) << run.Log();
    EXPECT_EQ(told->Text(), "64 scripts run already: " + scriptDir + "/wait.rex is not started");
    Close();
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST_F(TerminalScripts, PullIsAskedOnTheTerminalAndGetsItsAnswerOrAnEmptyLineOnEsc) {
    Begin({{"ask.rex",
            "say 'Your name?'\n"
            "parse pull name\n"
            "say 'hello' name\n"
            "parse pull again\n"
            "say '[' || again || ']'\n"}});
    RunScript("ask.rex");
    std::optional<PipeMessage> asked = Next(TM_PULL_REQUEST);
    ASSERT_TRUE(asked) << run.Log();
    EXPECT_EQ(asked->Text(), "Your name?");
    // An answer to another question is not this one's.
    std::string name = "Alice Smith";
    ASSERT_TRUE(
        SendRecord(run.Messages(), PipeMessage::Long(TM_PULL_ANSWER, asked->p1 + 7, 0, "Mallory", 7)));
    ASSERT_TRUE(SendRecord(run.Messages(),
                           PipeMessage::Long(TM_PULL_ANSWER, asked->p1, 0, name.data(), name.size())));
    std::optional<PipeMessage> second = Next(TM_PULL_REQUEST);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text(), "hello Alice Smith");
    EXPECT_NE(second->p1, asked->p1);
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Long(TM_PULL_ANSWER, second->p1, 1, "typed", 5)));
    EXPECT_TRUE(Logged("say: []")) << ReadFile(scriptLog);
    EXPECT_EQ(ReadFile(scriptLog).find("Mallory"), std::string::npos);
    EXPECT_NE(run.Log().find("an answer to no open PULL"), std::string::npos) << run.Log();
    Close();
    ExpectCleanEnd(run);
}

TEST_F(TerminalScripts, APullReadsAnEmptyLineWhenTheTerminalDropsItsMessagePipe) {
    Begin({{"ask.rex", "parse pull answer\nsay '[' || answer || ']'\nexit 0\n"}},
          {"--script", scriptDir + "/ask.rex"});
    ASSERT_TRUE(Next(TM_PULL_REQUEST));
    run.Messages().Close();
    EXPECT_TRUE(Logged("say: []")) << ReadFile(scriptLog) << run.Log();
    EXPECT_TRUE(WriteBytes(run.Data(), "x"));
    EXPECT_EQ(ReadBytes(run.Data(), 1), "x");
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Log();
}

// Waiting for the line, for the user and for nothing at all: the session's
// end halts all three, and kaltrix is gone soon after the terminal has gone.
TEST_F(TerminalScripts, TheSessionsEndHaltsEveryScriptWithinTwoSeconds) {
    Begin({{"wait.rex", "call CommWaitFor 'never', 3600\n"},
           {"ask.rex", "parse pull answer\n"},
           {"spin.rex", "do forever; nop; end\n"}});
    for (const char* script : {"wait.rex", "ask.rex", "spin.rex"}) RunScript(script);
    ASSERT_TRUE(Next(TM_PULL_REQUEST));
    ASSERT_TRUE(Logged("spin.rex started", hostLog));
    Close();
    auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(run.ExitCode(), 0) << run.Log();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, testsupport::kHangBound);
    std::string log = run.Log();
    for (const char* script : {"wait.rex", "ask.rex", "spin.rex"})
        EXPECT_NE(log.find(std::string(script) + " started"), std::string::npos) << log;
}

}  // namespace
