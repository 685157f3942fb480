// Where the outside-program modules and the m2zmodem adapter find the
// programs they run, against programs planted where a download or another
// user could put them: the suite's bin/ beside the modules, then the
// absolute directories of PATH, never the current directory; a stored
// "Path" runs only when nobody else could have chosen or changed it, and a
// module never stores a path of its own finding.
#include "corelib/profile.h"
#include "module_host.h"
#include "offscreen_app.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"
#include "xfer/external/program_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testsupport;
using xfer_test::ModuleHost;
using xfer_test::ModulePath;
namespace fs = std::filesystem;

namespace {

constexpr int kLimitMs = 60000;

// PATH as the test sets it, put back at the end.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path) {
        const char* saved = std::getenv("PATH");
        saved_ = saved != nullptr ? saved : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", saved_.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string saved_;
};

// A program that leaves `marker` behind if it ever runs.
void Plant(const fs::path& program, const fs::path& marker, fs::perms mode = fs::perms::owner_all) {
    fs::create_directories(program.parent_path());
    WriteFile(program, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    fs::permissions(program, mode);
}

TEST(SuiteBin, IsFoundFromTheModulesPlaceInTheBuildTreeAndInAnInstall) {
    struct Case {
        const char* module;
        const char* bin;  // "" for none
    } cases[] = {
        {"/work/build/lib/kaltrix/modules/xferkermit.so", "/work/build/bin"},
        {"/usr/lib/kaltrix/modules/xferkermit.so", "/usr/bin"},
        {"/usr/lib/x86_64-linux-gnu/kaltrix/modules/xferkermit.so", "/usr/bin"},
        {"/opt/kx/lib64/kaltrix/modules/xferm2z.so", "/opt/kx/bin"},
        {"/usr/lib/kaltrix/xferm2z.so", "/usr/bin"},
        {"/home/u/kaltrix/build/lib/kaltrix/modules/../modules/xferm2z.so", "/home/u/kaltrix/build/bin"},
        {"/tmp/modules/xferm2z.so", ""},
        {"/kaltrix/xferm2z.so", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(xfer_external::SuiteBinFor(c.module), fs::path(c.bin)) << c.module;
}

TEST(ProgramSearch, NeverLooksInTheCurrentDirectory) {
    TempDir here("planted"), suite("suite-bin"), listed("on-path");
    ASSERT_TRUE(here.Made() && suite.Made() && listed.Made());
    Plant(here / "kermit", here / "ran");
    InDirectory in(here.path());
    {
        // Empty, "." and relative entries all name the current directory.
        ScopedPath path(":.:./:kermit-dir:" + (here / "missing").string());
        EXPECT_EQ(xfer_external::FindProgram("kermit", {}), "");
        EXPECT_EQ(xfer_external::FindProgram("kermit", "."), "");
        EXPECT_EQ(xfer_external::FindProgram("./kermit", {}), "");
    }
    Plant(listed / "kermit", listed / "ran");
    ScopedPath path(".:" + listed.path().string());
    EXPECT_EQ(xfer_external::FindProgram("kermit", suite.path()), (listed / "kermit").string());
    Plant(suite / "kermit", suite / "ran");
    EXPECT_EQ(xfer_external::FindProgram("kermit", suite.path()), (suite / "kermit").string());
}

struct StoredCase {
    const char* name;
    const char* module;
    const char* application;
    const char* protocol;
    const char* stored;   // relative to the test directory, or as it stands when it starts with "./"
    fs::perms directory;  // of the program's directory
    fs::perms file;       // of the program
    const char* refusal;  // a part of the reason
};

constexpr fs::perms kPrivate = fs::perms::owner_all;
constexpr fs::perms kOpen = fs::perms::all;

const StoredCase kStored[] = {
    {"KermitRelative", "xferkermit.so", "CKermit", "CKERMIT download", "./kermit", kPrivate, kPrivate,
     "not an absolute path"},
    {"M2zRelative", "xferm2z.so", "M2Zmodem", "m2z-Zmodem Receive", "./m2zmodem", kPrivate, kPrivate,
     "not an absolute path"},
    {"KermitOpenToOthers", "xferkermit.so", "CKermit", "CKERMIT upload", "bin/kermit", kPrivate, kOpen,
     "group or others may write to it"},
    {"M2zInADirectoryOthersMayWrite", "xferm2z.so", "M2Zmodem", "m2z-Zmodem Send", "shared/m2zmodem", kOpen,
     kPrivate, "others may write to its directory"},
};

class StoredPath : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        ASSERT_TRUE(dir.Made());
    }
    TempDir dir{"stored-path"};
};

// The module still offers its protocols, so the user meets the reason
// when a transfer is asked for; the program never runs.
TEST_P(StoredPath, OneOthersCouldChooseIsRefusedWithItsReasonAndNothingRuns) {
    const StoredCase& c = GetParam();
    const bool relative = std::string(c.stored).rfind("./", 0) == 0;
    const fs::path program = relative ? dir / std::string(c.stored).substr(2) : dir / c.stored;
    Plant(program, dir / "ran", c.file);
    fs::permissions(program.parent_path(), c.directory);
    InDirectory in(dir.path());
    const std::string stored = relative ? std::string(c.stored) : program.string();
    const std::string profile_path = (dir / "comm.ini").string();
    ProfileFile(profile_path.c_str(), 0).WriteString(c.application, "Path", stored.c_str());

    ModuleHost host(ModulePath(c.module));
    ASSERT_TRUE(host.Loaded()) << host.LoadError();
    ProfileFile profile(profile_path.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    WriteFile(dir / "sent.bin", "x");
    PtyPair line;
    ModuleHost::Request request{.protocol = c.protocol, .port = line.slave()};
    if (std::string(c.protocol).find("Receive") != std::string::npos ||
        std::string(c.protocol).find("download") != std::string::npos)
        request.download_dir = "/tmp";
    else
        request.files = {(dir / "sent.bin").string()};
    xfer_test::ReportedLines messages;
    EXPECT_EQ(host.Run(request, kLimitMs, &messages), RequestFailed);
    EXPECT_NE(messages.Messages().find(c.refusal), std::string::npos) << messages.Messages();
    EXPECT_NE(messages.Messages().find(stored), std::string::npos) << messages.Messages();
    EXPECT_FALSE(Exists(dir / "ran"));
    fs::permissions(program.parent_path(), kPrivate);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredPath, ::testing::ValuesIn(kStored), ParamName());

class PlantedInTheCurrentDirectory : public ::testing::TestWithParam<xfer_test::ProgramModuleCase> {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        ASSERT_TRUE(dir.Made());
    }
    TempDir dir{"planted"};
};

// With the program neither beside the module nor on PATH, the one in the
// current directory is passed over: the module offers nothing, and the
// profile gets no "Path".
TEST_P(PlantedInTheCurrentDirectory, IsNeverFoundAndNothingIsStored) {
    const xfer_test::ProgramModuleCase& c = GetParam();
    Plant(dir / c.program, dir / "ran");
    InDirectory in(dir.path());
    ScopedPath path(".::" + (dir / "empty").string());
    // A copy of the module in a tree of its own, whose bin/ is empty.
    const fs::path modules = dir / "lib/kaltrix/modules";
    fs::create_directories(modules);
    fs::copy_file(ModulePath(c.module), modules / c.module);
    ModuleHost host((modules / c.module).string());
    const std::string profile_path = (dir / "comm.ini").string();
    {
        ProfileFile profile(profile_path.c_str(), 0);
        EXPECT_EQ(host.Init(profile.handle), 1);
    }
    EXPECT_TRUE(host.ProtocolNames().empty());
    EXPECT_EQ(ReadFile(profile_path).find("Path"), std::string::npos) << ReadFile(profile_path);
    EXPECT_FALSE(Exists(dir / "ran"));
}

INSTANTIATE_TEST_SUITE_P(Modules, PlantedInTheCurrentDirectory,
                         ::testing::ValuesIn(xfer_test::kProgramModules), ParamName());

// The adapter runs lrzsz's program from beside itself or PATH; an rz in the
// directory it is started in (a download's directory) never runs.
TEST(PlantedInTheCurrentDirectory, TheAdapterPassesOverAnRzThere) {
    TempDir dir("planted-rz");
    ASSERT_TRUE(dir.Made());
    Plant(dir / "rz", dir / "ran");
    PtyPair line;
    ASSERT_GE(line.slave(), 0);
    ScopedPath path(".:");
    ChildOptions options;
    options.cwd = dir.path().string();
    options.passFd = line.slave();
    Child adapter({Bin("m2zmodem"), "-u", "3", "-r"}, options);
    int status = -1;
    ASSERT_TRUE(adapter.Wait(kLimitMs, status));
    EXPECT_EQ(status, 127);
    EXPECT_FALSE(Exists(dir / "ran"));
}

}  // namespace
