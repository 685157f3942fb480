// kaltrix --script with no terminal: scripts against a far end on the line,
// their SAY lines, PULL, return codes, errors and halts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/program_run.h"
#include "script_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait_for.h"

namespace {

// Logs in as the first argument with the password that is the second; says
// how it went, and exits 0 when logged in, 2 when no password prompt came,
// 3 when no shell prompt followed.
constexpr char LoginScript[] = R"(parse arg user password
if CommWaitFor('login:', 5) = 0 then exit 1
call CommSend user || '0d'x
'WAITFOR password: 5'
if rc <> 1 then do; say 'no password prompt'; exit 2; end
'SEND' password || '0d'x
if CommWaitFor('$ ', 1) = 0 then do; say 'no shell prompt'; exit 3; end
say 'logged in as' user
exit 0
)";

struct LoginCase {
    const char* name;
    const char* password;
    int exitCode;
    const char* said;
};

class LoginScriptTest : public testing::TestWithParam<LoginCase> {};

TEST_P(LoginScriptTest, WaitsForEachPromptAndAnswers) {
    const LoginCase& c = GetParam();
    ScriptResult r = RunScript({LoginScript, {"alice", c.password}, LinePeer("login")});
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, std::string(c.said) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Script, LoginScriptTest,
                         testing::Values(LoginCase{"Right", "secret", 0, "logged in as alice"},
                                         LoginCase{"WrongTimesOut", "guess", 3, "no shell prompt"}),
                         testsupport::ParamName());

// A script's last line reaches the program even when the program reads it
// only after the script has ended: the session waits for it to be read
// before it hangs up (the program ignores the hang-up only to be able to
// write down what it read).
TEST(Script, TheLastLineSentBeforeTheEndReachesTheProgram) {
    testsupport::TempDir dir("lastline");
    const std::string got = (dir / "got").string();
    ScriptResult r = RunScript({"call CommSend 'exit' || '0d'x\nexit 0\n",
                                {},
                                {"/bin/sh", "-c", "trap '' HUP; sleep 0.3; IFS= read -r line; printf %s \"$line\" > " + got}});
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(got) && !testsupport::ReadFile(got).empty(); }));
    EXPECT_EQ(testsupport::ReadFile(got), "exit");
}

TEST(Script, PullReadsStandardInputAndSayWritesStandardOutput) {
    ScriptResult r =
        RunScript({"parse pull user\nsay 'hello' user\nparse pull rest\nsay '['rest']'\nexit 42\n",
                   {},
                   LinePeer("mirror"),
                   "Alice Smith\n"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 42);
    EXPECT_EQ(r.out, "hello Alice Smith\n[]\n");  // at the input's end PULL gets an empty line
}

TEST(Script, ReadTakesBytesOnceUpToCountOrTerminator) {
    // Once the mirror is ready (its line no longer echoes), it sends back
    // what the script sends: the first read ends at the terminator, the
    // second takes the count, the third what is left after its time-out; a
    // wait for text already read finds nothing.
    ScriptResult r =
        RunScript({"call CommWaitFor 'R', 5\n"
                   "call CommSend 'abc;defghij'\n"
                   "say CommRead(100, 5, ';')\n"
                   "say CommRead(3, 5)\n"
                   "say CommRead(100, 0.3)\n"
                   "say CommWaitFor('abc', 0.2)\n",
                   {},
                   LinePeer("mirror")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "abc;\ndef\nghij\n0\n");
}

// CommCapture(file) starts a capture (relative names in the directory for
// logs, here LogLoc of the profile), CommCapture() stops it; each answers 1
// when done, 0 when not (a second start, a stop without one, an unwritable file).
TEST(Script, CommCaptureStartsAndStopsTheSessionsCapture) {
    testsupport::TempDir dir("capture");
    const std::string profile = (dir / "comm.ini").string();
    testsupport::WriteFile(profile, "[ComServer]\nLogLoc=" + (dir / "logs").string() + "\n");
    ScriptResult r = RunScript({"call CommWaitFor 'R', 5\n"
                                "say CommCapture('board.cast')\n"
                                "say CommCapture('other.log')\n"
                                "call CommSend 'hello' || '0d'x\n"
                                "call CommWaitFor 'hello', 5\n"
                                "say CommCapture()\n"
                                "say CommCapture()\n"
                                "say CommCapture('/nonexistent/x.raw', 'raw')\n",
                                {"--ini", profile},
                                LinePeer("mirror")});
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n0\n1\n0\n0\n");
    const std::string cast = testsupport::ReadFile(dir / "logs/board.cast");
    EXPECT_EQ(cast.rfind("{\"version\": 2,", 0), 0u) << cast;
    EXPECT_NE(cast.find("hello"), std::string::npos) << cast;
}

TEST(Script, AMebibyteSentInLinesComesBackWhole) {
    // Every line is read back byte for byte, so a byte lost, doubled or
    // changed anywhere fails the run.
    ScriptResult r =
        RunScript({"call CommWaitFor 'R', 5\n"
                   "do i = 1 to 16384\n"
                   "  line = right(i, 10, '0') || xrange('00'x, 'ff'x)\n"
                   "  line = left(line, 62) || '0d0a'x\n"
                   "  call CommSend line\n"
                   "  back = CommRead(length(line), 10)\n"
                   "  if back <> line then do; say 'line' i 'came back as' c2x(back); exit 1; end\n"
                   "end\n"
                   "say 'whole'\n",
                   {},
                   LinePeer("mirror")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "whole\n");
}

TEST(Script, AnUnknownFunctionIsAnErrorAndStartsNoProgram) {
    // A program of that name is on PATH: a shell command would run it.
    testsupport::TempDir bin("kaltrix-script-path");
    std::filesystem::path marker = bin / "ran";
    std::filesystem::path probe = bin / "PROBE_PROGRAM";
    std::ofstream(probe) << "#!/bin/sh\ntouch " << marker.string() << "\n";
    chmod(probe.c_str(), 0700);
    ScriptResult r = RunScript({"x = probe_program()\nsay 'went on'\n",
                                {},
                                LinePeer("mirror"),
                                "",
                                {"PATH=" + bin.path().string() + ":/usr/bin:/bin"}});
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("PROBE_PROGRAM"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(marker));
}

struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;
};

class ScriptErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrorTest, IsReportedAndEndsTheRun) {
    ScriptResult r = RunScript({GetParam().script, {}, LinePeer("mirror")});
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptErrorTest,
    testing::Values(ErrorCase{"SecondsNotANumber", "say CommWaitFor('x', 'soon')\n", "Error 40"},
                    ErrorCase{"NegativeCount", "say CommRead(-1, 1)\n", "Error 40"},
                    ErrorCase{"LongTerminator", "say CommRead(5, 1, 'ab')\n", "Error 40"},
                    ErrorCase{"WaitforWithoutSeconds", "'WAITFOR prompt'\nexit rc\n",
                              "WAITFOR needs a text and a number of seconds"},
                    ErrorCase{"UnknownCommand", "'DIAL 555'\nexit rc\n", "DIAL 555"}),
    testsupport::ParamName());

struct HaltCase {
    const char* name;
    const char* script;
    const char* said;
};

class ScriptHaltTest : public testing::TestWithParam<HaltCase> {};

// Standard input stays open until after the signal.
TEST_P(ScriptHaltTest, SigintHaltsAWaitingScriptAndCommEnds) {
    ScriptRun run{GetParam().script, {}, LinePeer("mirror")};
    run.interruptAfterMs = 500;
    run.limitMs = 10000;
    ScriptResult r = RunScript(run);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.out, GetParam().said);
    EXPECT_NE(r.err.find("Error 4 "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptHaltTest,
    testing::Values(HaltCase{"ForTheLine", "say 'waiting'\nsay CommWaitFor('never', 60)\nsay 'went on'\n",
                             "waiting\n0\n"},
                    HaltCase{"ForInput", "say 'waiting'\nparse pull line\nsay 'went on'\n", "waiting\n"}),
    testsupport::ParamName());

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class ScriptRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ScriptRefusalTest, SaysWhyAndStartsNothing) {
    std::vector<std::string> argv = {testsupport::Bin("kaltrix")};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    testsupport::RunOptions options;
    options.captureError = true;
    testsupport::ProgramResult r = testsupport::RunProgram(argv, options);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.ExitCode(), 1);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptRefusalTest,
                         testing::Values(RefusalCase{"MissingScript",
                                                     {"--term", "none", "--script", "/nonexistent/x.rex",
                                                      "--exec", "true"},
                                                     "cannot read the script /nonexistent/x.rex"}),
                         testsupport::ParamName());

}  // namespace

// A session's logs stay where the user can read them after it: a directory
// of its own under the state directory's sessions/, private, holding
// kaltrix.log; only the newest five sessions are kept.
TEST(Script, SessionLogsStayInTheStateDirectoryNewestFiveKept) {
    testsupport::TempDir state("kaltrix-state");
    const std::filesystem::path sessions = state / "kaltrix" / "sessions";
    std::filesystem::create_directories(sessions);
    // Ended sessions: process numbers past any pid_max.
    for (const char* old : {"20200101-000000-99999991", "20200101-000000-99999992", "20200101-000000-99999993",
                            "20200101-000000-99999994", "20200101-000000-99999995"})
        std::filesystem::create_directory(sessions / old);
    std::filesystem::create_directory(sessions / "not-a-session");
    ScriptResult result = RunScript({"exit 0", {}, {"/bin/cat"}, {}, {"XDG_STATE_HOME=" + state.path().string()}});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(sessions))
        kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 6u) << "five sessions and the directory that is none";
    EXPECT_EQ(kept[0], "20200101-000000-99999992") << "the oldest went";
    EXPECT_EQ(kept[5], "not-a-session");
    const std::filesystem::path mine = sessions / kept[4];
    EXPECT_NE(testsupport::ReadFile(mine / "kaltrix.log").find("script"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
