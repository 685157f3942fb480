// kaltrix-setup --yes run as its users would: from a copy in a prefix of the
// test's own (its bin/ beside etc/), as root and as a second, unprivileged
// user (a throw-away uid), each with a home of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/profile.h"
#include "corelib/profile_format.h"
#include "setup/desktop_entries.h"
#include "setup/modem_list.h"
#include "setup/server_profile.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A uid and gid that no account has.
constexpr unsigned kStranger = 54321;

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Made());
        fs::create_directories(bin_);
        fs::create_directories(home_);
        fs::copy_file(KALTRIX_BIN_DIR "/kaltrix-setup", bin_ / "kaltrix-setup");
        // The second user walks to the copy and owns the home.
        chmod(root_.path().c_str(), 0755);
        ASSERT_EQ(chown(home_.c_str(), kStranger, kStranger), 0);
    }

    // Runs the copy of the installer; its exit code, stdout and stderr.
    int Run(std::vector<std::string> args, bool asStranger = false) {
        args.insert(args.begin(), (bin_ / "kaltrix-setup").string());
        if (asStranger)
            args.insert(args.begin(), {"setpriv", "--reuid=" + std::to_string(kStranger),
                                       "--regid=" + std::to_string(kStranger), "--clear-groups", "--"});
        return Spawn(args);
    }

    // Runs a program (no shell) in a directory of its own, with the test's home.
    int Spawn(const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.cwd = "/";
        options.captureError = true;
        options.environment = {"HOME=" + home_.string(), "XDG_CONFIG_HOME=", "KALTRIX_DATA_DIR=",
                               "DISPLAY=", "WAYLAND_DISPLAY="};
        testsupport::ProgramResult result = testsupport::RunProgram(args, options);
        stdout_ = result.out;
        stderr_ = result.err;
        return result.ExitCode();
    }

    static std::string Read(const fs::path& file) { return testsupport::ReadFile(file); }

    // Read as the bytes stand: a profile of the second user's is not one the
    // test (root) would believe.
    std::string Value(const fs::path& profile, const char* app, const char* key) {
        corelib::ParseDamage damage;
        corelib::ProfileData data = corelib::ParseProfile(Read(profile), damage);
        const std::string* value = data.Find(app, key);
        return value ? *value : std::string();
    }
    std::string System(const char* app, const char* key) { return Value(system_ / "comm.ini", app, key); }

    std::string Programs() const { return bin_.string() + "/"; }
    fs::path Folder() const { return home_ / "Desktop/Farlight"; }

    testsupport::TempDir root_{"kaltrix-setup"};
    fs::path prefix_ = root_ / "Kaltrix suite";  // a blank in the prefix's name
    fs::path bin_ = prefix_ / "bin", system_ = prefix_ / "etc/kaltrix";
    fs::path home_ = root_ / "home", user_ = home_ / ".config/kaltrix";
    std::string stdout_, stderr_;
};

TEST_F(Installer, AsRootWritesTheSystemsProfileAsTheSuiteReadsIt) {
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(std::count(stdout_.begin(), stdout_.end(), '\n'), 3) << stdout_;
    EXPECT_NE(stdout_.find("Server INI file: " + (system_ / "comm.ini").string() + " written"), std::string::npos)
        << stdout_;

    // "Terminals": the count, then per entry the lengths, kind, 3, the two
    // strings and the two size pairs.
    std::string terminals = System("ComServer", "Terminals");
    const std::string dir = Programs();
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
    EXPECT_EQ(System("ComServer", "AutoDLStrings"), std::string(autoDl, sizeof autoDl));
    EXPECT_EQ(System("ComServer", "DefUploadProt"), std::string("ZModem Send") + '\0');
    EXPECT_EQ(System("ComServer", "DefDownloadProt"), std::string("ZModem Receive") + '\0');
    EXPECT_EQ(System("Install", "FirstRun"), std::string("1") + '\0');
    // Places for files are each user's: none goes into the system's profile,
    // nor a program's path.
    for (const char* key : {"DownloadLoc", "UploadLoc", "ScriptFileLoc", "DialDirLoc"})
        EXPECT_EQ(System("ComServer", key), "") << key;
    EXPECT_EQ(System("M2Zmodem", "Path"), "");
    auto modems = setup::ParseModemList(Read(system_ / "modem.lst"));
    ASSERT_TRUE(modems);
    EXPECT_EQ(*modems, setup::BuiltInModems());
    for (const fs::path& shared : {system_, system_ / "comm.ini", system_ / "modem.lst"}) {
        struct stat info;
        ASSERT_EQ(stat(shared.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0755, shared == system_ ? 0755u : 0644u) << shared << ": everyone reads it";
    }
    EXPECT_FALSE(fs::exists(home_ / ".config")) << "no file of root's own settings";
    for (const auto& entry : fs::directory_iterator(system_))
        EXPECT_TRUE(entry.path().filename() == "comm.ini" || entry.path().filename() == "modem.lst")
            << entry.path() << ": nothing but the profile and the list, no lock file";
}

TEST_F(Installer, ASecondRunAsRootRewritesOnlyWhatItAlwaysWrites) {
    fs::create_directories(system_);
    {
        ProfileFile ini((system_ / "comm.ini").c_str(), 0);
        ini.WriteString("ComServer", "DefUploadProt", "Xmodem Send");
        ini.WriteString("ComServer", "Terminals", "stale");
        ini.WriteString("Install", "FirstRun", "0");
    }
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    EXPECT_EQ(System("ComServer", "DefUploadProt"), std::string("Xmodem Send") + '\0');
    EXPECT_EQ(System("ComServer", "Terminals"), setup::EncodeTerminalTable(Programs()));
    EXPECT_EQ(System("Install", "FirstRun"), std::string("1") + '\0');
}

// Run as anyone but root, the setup program writes that user's files alone
// and says so: the system's place is not touched, and what the system's
// profile holds stays out of the user's, so the system's values keep holding.
TEST_F(Installer, AsAUserOnlyThatUsersFilesAreWrittenAndItSaysSo) {
    ASSERT_EQ(Run({"--yes"}, true), 0) << stderr_;
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(stdout_.rfind("Not run as root: only your own files are written; the system's in " +
                                system_.string() + " are left as they are\n",
                            0),
              0u)
        << stdout_;
    EXPECT_FALSE(fs::exists(system_));
    EXPECT_EQ(Value(user_ / "comm.ini", "ComServer", "Terminals"), setup::EncodeTerminalTable(Programs()));
    EXPECT_EQ(Value(user_ / "comm.ini", "ComServer", "DefDownloadProt"), std::string("ZModem Receive") + '\0');
    auto modems = setup::ParseModemList(Read(user_ / "modem.lst"));
    ASSERT_TRUE(modems);
    EXPECT_EQ(*modems, setup::BuiltInModems());
    for (const fs::path& own : {user_, user_ / "scripts", home_ / "Downloads"}) {
        struct stat info;
        ASSERT_EQ(stat(own.c_str(), &info), 0) << own;
        EXPECT_EQ(info.st_uid, kStranger) << own;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << own;
    }
    EXPECT_NE(stdout_.find("Script directory: " + (user_ / "scripts").string()), std::string::npos) << stdout_;
    EXPECT_NE(stdout_.find("Download directory: " + (home_ / "Downloads").string()), std::string::npos)
        << stdout_;

    // With the system's profile in place (root ran the setup), a user's run
    // leaves it alone and adds only what it lacks.
    fs::remove_all(home_ / ".config");
    ASSERT_EQ(Run({"--yes"}), 0) << stderr_;
    {
        ProfileFile ini((system_ / "comm.ini").c_str(), 0);
        ini.WriteString("ComServer", "DefUploadProt", "YModem Send");
    }
    const std::string systemText = Read(system_ / "comm.ini");
    ASSERT_EQ(Run({"--yes"}, true), 0) << stderr_;
    EXPECT_EQ(Read(system_ / "comm.ini"), systemText);
    EXPECT_EQ(Value(user_ / "comm.ini", "ComServer", "Terminals"), "");
    EXPECT_EQ(Value(user_ / "comm.ini", "ComServer", "DefUploadProt"), "");
    EXPECT_EQ(Value(user_ / "comm.ini", "Install", "FirstRun"), std::string("1") + '\0');
}

TEST_F(Installer, AnExistingModemListIsKeptUnlessOverwriteIsAsked) {
    fs::create_directories(system_);
    std::ofstream(system_ / "modem.lst") << "mine";
    ASSERT_EQ(Run({"--yes"}), 0);
    EXPECT_EQ(Read(system_ / "modem.lst"), "mine");
    EXPECT_NE(stdout_.find("modem.lst kept"), std::string::npos) << stdout_;
    ASSERT_EQ(Run({"--yes", "--overwrite-modems"}), 0);
    auto written = setup::ParseModemList(Read(system_ / "modem.lst"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, setup::BuiltInModems());
}

TEST_F(Installer, FailuresAreNamedAndTheOtherJobsStillRun) {
    fs::create_directories(system_ / "modem.lst");  // cannot be written as a file
    ASSERT_EQ(Run({"--yes", "--overwrite-modems"}), 0);
    EXPECT_NE(stderr_.find("kaltrix-setup: cannot write " + (system_ / "modem.lst").string()), std::string::npos)
        << stderr_;
    EXPECT_FALSE(System("ComServer", "Terminals").empty());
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
    EXPECT_NE(kaltrix.find("Exec=\"" + Programs() + "kaltrix\"\n"), std::string::npos) << kaltrix;
    EXPECT_NE(kaltrix.find("Path=" + bin_.string() + "\n"), std::string::npos) << kaltrix;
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
