// installer --yes run as a user would: from the install directory, with its
// own home so the user profile and the desktop are the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "corelib/profile.h"
#include "setup/desktop_entries.h"
#include "setup/modem_list.h"
#include "setup/server_profile.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Made());
        fs::create_directories(dir_);
        fs::create_directories(root_ / "home");
    }

    // Runs the installer in the install directory; its exit code, stdout and stderr.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), KALTRIX_BIN_DIR "/kaltrix-setup");
        return Spawn(args);
    }

    // Runs a program (no shell) in the install directory with the test's home.
    int Spawn(const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.cwd = dir_;
        options.captureError = true;
        options.environment = {"HOME=" + (root_ / "home").string(),
                               "XDG_CONFIG_HOME=" + (root_ / "home/.config").string()};
        testsupport::ProgramResult result = testsupport::RunProgram(args, options);
        stdout_ = result.out;
        stderr_ = result.err;
        return result.ExitCode();
    }

    static std::string Read(const fs::path& file) { return testsupport::ReadFile(file); }

    std::string Value(const char* app, const char* key) {
        ProfileFile ini((dir_ / "comm.ini").c_str(), 0);
        std::string value(ini.GetDataSize(app, key), '\0');
        unsigned long length = value.size();
        ini.GetData(app, key, value.data(), length);
        return value;
    }

    std::string InstallDir() const { return dir_.string() + "/"; }
    fs::path Folder() const { return root_ / "home/Desktop/Farlight"; }

    testsupport::TempDir root_{"kaltrix-setup"};
    fs::path dir_ = root_ / "Kaltrix suite";  // a blank in the install directory's name
    std::string stdout_, stderr_;
};

TEST_F(Installer, WritesTheServerProfileAsTheSuiteReadsIt) {
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(std::count(stdout_.begin(), stdout_.end(), '\n'), 3) << stdout_;

    // "Terminals": the count, then per entry the lengths, kind, 3, the two
    // strings and the two size pairs.
    std::string terminals = Value("ComServer", "Terminals");
    const std::string dir = InstallDir();
    std::string first = std::string("\x0A\x00", 2) + static_cast<char>(dir.size() + 10) + '\0' + '\0' +
                        '\x03' + "VIO VT100" + '\0' + dir + "viovtterm" + '\0' +
                        std::string("\x18\0\x50\0\x18\0\x50\0", 8);
    ASSERT_GE(terminals.size(), 1 + first.size());
    EXPECT_EQ(terminals[0], '\x04');
    EXPECT_EQ(terminals.substr(1, first.size()), first);
    // Per entry 14 fixed bytes, the name and the path with their zeros.
    const std::size_t names = 10 + 9 + 9 + 8, programs = 10 + 9 + 11 + 10;
    EXPECT_EQ(terminals.size(), 1 + 4 * 14 + names + 4 * dir.size() + programs);

    const char autoDl[] = "\x01\0\0\0\x0F\0\0\0\x07\0\0\0ZModem Receive\0\x2A\x2A\x18\x42\x30\x30";
    EXPECT_EQ(Value("ComServer", "AutoDLStrings"), std::string(autoDl, sizeof autoDl));
    EXPECT_EQ(Value("ComServer", "DialDirLoc"), dir_.string() + '\0');
    EXPECT_EQ(Value("ComServer", "DownloadLoc"), dir + "DownLoad" + '\0');
    EXPECT_EQ(Value("ComServer", "DefUploadProt"), std::string("ZModem Send") + '\0');
    EXPECT_EQ(Value("ComServer", "DefDownloadProt"), std::string("ZModem Receive") + '\0');
    EXPECT_EQ(Value("Install", "FirstRun"), std::string("1") + '\0');
    for (const char* made : {"DownLoad", "Script", "Upload"})
        EXPECT_TRUE(fs::is_directory(dir_ / made)) << made;
    EXPECT_EQ(Read(root_ / "home/.config/kaltrix/user.ini").find("Install Dir=" + dir) != std::string::npos,
              true);
}

TEST_F(Installer, ASecondRunRewritesOnlyWhatItAlwaysWrites) {
    {
        ProfileFile ini((dir_ / "comm.ini").c_str(), 0);
        ini.WriteString("ComServer", "DownloadLoc", "/srv/downloads");
        ini.WriteString("ComServer", "DefUploadProt", "Xmodem Send");
        ini.WriteString("ComServer", "Terminals", "stale");
        ini.WriteString("Install", "FirstRun", "0");
    }
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(Value("ComServer", "DownloadLoc"), std::string("/srv/downloads") + '\0');
    EXPECT_FALSE(fs::exists(dir_ / "DownLoad"));
    EXPECT_EQ(Value("ComServer", "DefUploadProt"), std::string("Xmodem Send") + '\0');
    EXPECT_EQ(Value("ComServer", "Terminals"), setup::EncodeTerminalTable(InstallDir()));
    EXPECT_EQ(Value("Install", "FirstRun"), std::string("1") + '\0');
}

TEST_F(Installer, TheM2zmodemBesideItIsNamedUnlessAPathIsKept) {
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(Value("M2Zmodem", "Path"), "");  // none beside it: the module searches
    std::ofstream(dir_ / "m2zmodem") << "#!/bin/sh\n";
    fs::permissions(dir_ / "m2zmodem", fs::perms::owner_all);
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(Value("M2Zmodem", "Path"), InstallDir() + "m2zmodem" + '\0');
    {
        ProfileFile ini((dir_ / "comm.ini").c_str(), 0);
        ini.WriteString("M2Zmodem", "Path", "/usr/local/bin/m2zmodem");
    }
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(Value("M2Zmodem", "Path"), std::string("/usr/local/bin/m2zmodem") + '\0');
}

TEST_F(Installer, AnExistingModemListIsKeptUnlessOverwriteIsAsked) {
    std::ofstream(dir_ / "modem.lst") << "mine";
    ASSERT_EQ(Run({"--yes"}), 0);
    EXPECT_EQ(Read(dir_ / "modem.lst"), "mine");
    EXPECT_NE(stdout_.find("modem.lst kept"), std::string::npos) << stdout_;
    ASSERT_EQ(Run({"--yes", "--overwrite-modems"}), 0);
    auto written = setup::ParseModemList(Read(dir_ / "modem.lst"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, setup::BuiltInModems());
}

TEST_F(Installer, FailuresAreNamedAndTheOtherJobsStillRun) {
    fs::create_directory(dir_ / "modem.lst");  // cannot be written as a file
    ASSERT_EQ(Run({"--yes", "--overwrite-modems"}), 0);
    EXPECT_NE(stderr_.find("kaltrix-setup: cannot write modem.lst"), std::string::npos) << stderr_;
    EXPECT_FALSE(Value("ComServer", "Terminals").empty());
    EXPECT_TRUE(fs::exists(Folder() / "NORVA_COM.desktop"));
}

TEST_F(Installer, DesktopEntriesValidateAndAreReplacedNotDoubled) {
    ASSERT_EQ(Run({"--yes"}), 0);
    ASSERT_EQ(Run({"--yes"}), 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"NORVA_COM.desktop", "NORVA_INFO.desktop", "NORVA_TEL.desktop"}));
    std::string kaltrix = Read(Folder() / "NORVA_COM.desktop");
    EXPECT_NE(kaltrix.find("Exec=\"" + InstallDir() + "kaltrix\"\n"), std::string::npos) << kaltrix;
    EXPECT_NE(kaltrix.find("Path=" + dir_.string() + "\n"), std::string::npos) << kaltrix;
    for (const std::string& name : names)
        EXPECT_EQ(Spawn({"desktop-file-validate", (Folder() / name).string()}), 0)
            << name << ": " << stdout_ << stderr_;
}

TEST(DesktopExec, ArgumentsAreQuotedAsTheFormatAsks) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    const Case cases[] = {
        {"/opt/kaltrix/bin/kaltrix", "/opt/kaltrix/bin/kaltrix"},
        {"/home/a b/kaltrix", "\"/home/a b/kaltrix\""},
        {"/x/$HOME`id`\"q\"\\", "\"/x/\\$HOME\\`id\\`\\\"q\\\"\\\\\""},
        {"100%", "100%%"},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(setup::ExecArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(setup::StringValue("a\\b\nc"), "a\\\\b\\nc");
}

}  // namespace
