// Settings, programs and module libraries planted where a session must not
// take them from. What lies in the directory kaltrix starts in (a download,
// an unpacked archive) is never read as settings; the user's own places are.
// A second, unprivileged local user (a throw-away uid) who plants files
// wherever they may write, or gets the user to name them, has none of them
// read as settings or run: each is refused in one line. A module directory
// or library others may change is refused before dlopen, so its start-up
// code never runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_string.h"
#include "comm_run.h"
#include "corelib/profile.h"
#include "session_steps.h"
#include "setup/modem_list.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A uid and gid that no account has: the second local user.
constexpr unsigned kStranger = 54321;
const std::string kPlantedTerminal = "Planted VT";

// A comm.ini whose Terminals table makes "Planted VT" run the fake terminal:
// whoever wrote it would choose what a session starts.
void WritePlantedProfile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    const std::string program = testsupport::Bin("host_fake_term");
    std::string table = Bytes({1, static_cast<int>(kPlantedTerminal.size() + 1), 0,
                               static_cast<int>(program.size() + 1), 0, 0, 3});
    table += kPlantedTerminal + '\0' + program + '\0' + Bytes({24, 0, 80, 0, 24, 0, 80, 0});
    ProfileFile profile(file.c_str(), 0);
    ASSERT_EQ(profile.WriteData("ComServer", "Terminals", table.data(), table.size()), 1u);
    const std::string trigger = "rz\r";
    const std::string autoDl = Bytes({1, 0, 0, 0, 15, 0, 0, 0, 4, 0, 0, 0}) + "ZModem Receive" + '\0' + trigger + '\0';
    ASSERT_EQ(profile.WriteData("ComServer", "AutoDLStrings", autoDl.data(), autoDl.size()), 1u);
}

void WriteModemList(const fs::path& file) {
    fs::create_directories(file.parent_path());
    testsupport::WriteFile(file, setup::EncodeModemList(setup::BuiltInModems()));
}

const std::string kModem = setup::BuiltInModems().front().name;

struct Outcome {
    int code;
    std::string err;
    bool plantedTerminalRan;
};

// kaltrix with `args` (and the fake terminal unless they name another), in
// `cwd` when given, with these environment entries.
Outcome RunKaltrix(CommRun& run, const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
            const std::string& term = "", const std::string& cwd = "") {
    run.workingDirectory = cwd;
    run.Start(args, environment, term);
    int code = run.ExitCode();
    return {code, run.Stderr(), fs::exists(run.Directory() + "/term/session")};
}

// One line that names the refused file, as the trust rule words it.
void ExpectRefusedInOneLine(const Outcome& outcome, const std::string& refused, const std::string& why) {
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err.rfind("kaltrix: refusing " + refused + ": ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(why), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_FALSE(outcome.plantedTerminalRan);
}

}  // namespace

// A comm.ini naming the program a terminal runs and a modem.lst in the
// directory kaltrix starts in are not read; the same files in the user's
// own place are.
TEST(HostPlanted, TheCurrentDirectoryIsNeverASettingsPlaceAndTheUsersOwnIs) {
    CommRun run;
    const fs::path here = run.Directory() + "/here";
    WritePlantedProfile(here / "comm.ini");
    WriteModemList(here / "modem.lst");
    Outcome planted = RunKaltrix(run, {"--exec", Peer(), "emit", "1"}, {}, kPlantedTerminal, here.string());
    EXPECT_EQ(planted.code, 1);
    EXPECT_NE(planted.err.find("terminal program " + kPlantedTerminal + " not found"), std::string::npos)
        << planted.err;
    EXPECT_FALSE(planted.plantedTerminalRan);

    CommRun dial;
    fs::create_directories(dial.Directory() + "/here");
    WriteModemList(dial.Directory() + "/here/modem.lst");
    Outcome noList = RunKaltrix(dial, {"--line", "/nonexistent/line", "--modem", kModem, "--dial", "5"}, {}, "",
                         dial.Directory() + "/here");
    EXPECT_EQ(noList.code, 1);
    EXPECT_NE(noList.err.find("no modem list: modem.lst is in none of "), std::string::npos) << noList.err;

    CommRun mine;
    WritePlantedProfile(mine.Directory() + "/config/kaltrix/comm.ini");
    mine.Start({"--exec", Peer(), "emit", "1"}, {}, kPlantedTerminal);
    EXPECT_TRUE(mine.WaitForTerminal()) << "the user's own Terminals table names the program: " << mine.Stderr();

    CommRun myList;
    WriteModemList(myList.Directory() + "/config/kaltrix/modem.lst");
    Outcome listed = RunKaltrix(myList, {"--line", "/nonexistent/line", "--modem", kModem, "--dial", "5"});
    EXPECT_EQ(listed.code, 1);
    EXPECT_EQ(listed.err.find("modem list"), std::string::npos) << "the user's list is read: " << listed.err;
    EXPECT_NE(listed.err.find("/nonexistent/line"), std::string::npos) << listed.err;
}

// Without a terminal a comm.ini others may write stops kaltrix with its line,
// as it does under a terminal, instead of being skipped.
TEST(HostPlanted, UnderTermNoneAProfileOthersMayWriteStopsKaltrix) {
    CommRun run;
    const fs::path profile = run.Directory() + "/config/kaltrix/comm.ini";
    WritePlantedProfile(profile);
    ASSERT_EQ(chmod(profile.c_str(), 0666), 0);
    const std::string script = run.Directory() + "/quiet.rexx";
    testsupport::WriteFile(script, "return 0\n");
    Outcome outcome = RunKaltrix(run, {"--term", "none", "--script", script, "--exec", Peer(), "emit", "1"});
    ExpectRefusedInOneLine(outcome, profile.string(), "group or others may write to it");
}

// dlopen runs a library's start-up code before anything can be asked of it:
// a module directory or a library that others may change is refused first,
// and the library's mark is never left. The control case shows the mark
// would be left if the library were loaded.
TEST(HostPlanted, AModuleDirectoryOrLibraryOthersMayChangeIsRefusedBeforeDlopen) {
    struct Case {
        const char* what;
        mode_t directory, library;
        bool refusedDirectory;  // else the library, or nothing when both are private
        bool refused;
    } cases[] = {
        {"a directory others may write", 0777, 0644, true, true},
        {"a library others may write", 0755, 0666, false, true},
        {"both private: loaded, left out as no module", 0755, 0644, false, false},
    };
    for (const Case& c : cases) {
        CommRun run;
        const fs::path modules = run.Directory() + "/modules", library = modules / "planted.so",
                       mark = run.Directory() + "/mark";
        fs::create_directory(modules);
        fs::copy_file(testsupport::Bin("../lib/host_planted_library.so"), library);
        chmod(library.c_str(), c.library);
        chmod(modules.c_str(), c.directory);
        const std::vector<std::string> environment = {"KALTRIX_MODULE_DIR=" + modules.string(),
                                                      "PLANTED_MARK=" + mark.string()};
        if (!c.refused) {
            // The modules load with the protocol menu, beside a text-mode
            // terminal; the program stays until it has been answered.
            Connect(run, {"--exec", Peer(), "echo", "1"}, 24, 80, environment);
            Query(run, TRANSFER_DOWNLOAD);
            EXPECT_EQ(ReadBytes(run.Data(), 1), "R");
            EXPECT_TRUE(WriteBytes(run.Data(), "x"));
            EXPECT_EQ(ReadBytes(run.Data(), 1), "x");
            CloseLikeATerminal(run);
            ExpectCleanEnd(run);
            EXPECT_TRUE(fs::exists(mark)) << c.what << ": the control case must show the mark";
            EXPECT_NE(run.Log().find("planted.so left out: it is no protocol module"), std::string::npos)
                << run.Log();
            continue;
        }
        Outcome outcome = RunKaltrix(run, {"--exec", Peer(), "emit", "1"}, environment);
        ExpectRefusedInOneLine(outcome, (c.refusedDirectory ? modules : library).string(),
                               "group or others may write to it");
        EXPECT_FALSE(fs::exists(mark)) << c.what << ": the library's start-up code ran";
    }
}

// The second user plants what they can: files in a directory open to all
// (as /tmp is), where the user may start kaltrix, and files of theirs the
// user may be led to name (--ini, --modems, --script, KALTRIX_DATA_DIR,
// XDG_CONFIG_HOME, KALTRIX_MODULE_DIR). None is read or run.
TEST(HostPlanted, ASecondLocalUserCannotGetAFileOfTheirsReadOrRun) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user's files need root to make";
    testsupport::TempDir template_{"kaltrix-planted"}, shared{"kaltrix-shared"};
    ASSERT_TRUE(template_.Made() && shared.Made());
    const fs::path t = template_.path();
    WritePlantedProfile(t / "comm.ini");
    WritePlantedProfile(t / "config/kaltrix/comm.ini");
    WriteModemList(t / "modem.lst");
    testsupport::WriteFile(t / "script.rexx", "call CommSend 'planted' || '0d'x\n");
    fs::create_directory(t / "modules");
    fs::copy_file(testsupport::Bin("../lib/host_planted_library.so"), t / "modules/planted.so");
    for (const auto& entry : fs::recursive_directory_iterator(t))
        chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    chmod(t.c_str(), 0755);
    ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
    // The stranger makes their own copy, as themselves.
    const fs::path theirs = shared.path() / "theirs";
    testsupport::ProgramResult planted = testsupport::RunProgram(
        {"setpriv", "--reuid=" + std::to_string(kStranger), "--regid=" + std::to_string(kStranger),
         "--clear-groups", "--", "cp", "-r", t.string(), theirs.string()},
        {.captureError = true});
    ASSERT_EQ(planted.ExitCode(), 0) << planted.err;
    struct stat owner;
    ASSERT_EQ(stat((theirs / "comm.ini").c_str(), &owner), 0);
    ASSERT_EQ(owner.st_uid, kStranger);

    const std::string mark = shared.path().string() + "/mark";
    const std::vector<std::string> line = {"--exec", Peer(), "emit", "1"};
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), line.begin(), line.end());
        return first;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string refused;  // empty: the planted file is simply not looked at
    } cases[] = {
        {"started in their directory", line, {}, ""},
        {"--ini", with({"--ini", (theirs / "comm.ini").string()}), {}, (theirs / "comm.ini").string()},
        {"KALTRIX_DATA_DIR", line, {"KALTRIX_DATA_DIR=" + theirs.string()}, (theirs / "comm.ini").string()},
        {"XDG_CONFIG_HOME", line, {"XDG_CONFIG_HOME=" + (theirs / "config").string()},
         (theirs / "config/kaltrix/comm.ini").string()},
        {"KALTRIX_MODULE_DIR", line, {"KALTRIX_MODULE_DIR=" + (theirs / "modules").string()},
         (theirs / "modules").string()},
        {"--script", with({"--term", "none", "--script", (theirs / "script.rexx").string()}), {},
         (theirs / "script.rexx").string()},
        {"--modems", {"--line", "/nonexistent/line", "--modem", kModem, "--dial", "5", "--modems",
                      (theirs / "modem.lst").string()},
         {}, (theirs / "modem.lst").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommRun run;
        std::vector<std::string> environment = c.environment;
        environment.push_back("PLANTED_MARK=" + mark);
        Outcome outcome = RunKaltrix(run, c.args, environment, c.refused.empty() ? kPlantedTerminal : "",
                              c.refused.empty() ? theirs.string() : "");
        if (c.refused.empty()) {
            EXPECT_EQ(outcome.code, 1);
            EXPECT_NE(outcome.err.find("not found"), std::string::npos) << outcome.err;
            EXPECT_FALSE(outcome.plantedTerminalRan);
        } else {
            ExpectRefusedInOneLine(outcome, c.refused, "belongs to another user");
        }
        EXPECT_FALSE(fs::exists(mark)) << "their library's start-up code ran";
    }
}
