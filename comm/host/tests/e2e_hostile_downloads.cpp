// Downloads from a hostile far end, end to end as a user meets them: kaltrix
// with viovtterm in a tmux pane, no --download-dir, Ctrl+] d, and on the
// line's far end real lrzsz and C-Kermit sending files named like the settings and
// programs a session would look for, hidden names and names with a path.
// Nothing lands in the directory kaltrix was started in; everything lands
// in the user's download directory (made private), under plain names with
// a leading dot made '_', and nothing received is executable.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "corelib/profile.h"
#include "testsupport/files.h"
#include "testsupport/vio_pane.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class HostileDownload : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        fs::create_directory(far_);
        fs::create_directory(home_);
        environment_ = {"HOME=" + home_.string(), "XDG_DOWNLOAD_DIR="};
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : Screen()) std::cerr << line << "\n";
            std::cerr << Log();
        }
    }
    void Offer(const std::string& name, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        WriteFile(far_ / name, "from the far end: " + name + "\n");
        fs::permissions(far_ / name, mode);
    }
    void StartSession(const std::string& download_protocol, const std::string& script) {
        ProfileFile(UserProfile().c_str(), 0)
            .WriteString("ComServer", "DefDownloadProt", download_protocol.c_str());
        for (const auto& entry : fs::directory_iterator(dir_))
            before_.insert(entry.path().filename().string());
        Start("viovtterm", 24, "cd far && " + script);
        ASSERT_TRUE(WaitFor([&] { return Log().find("terminal size") != std::string::npos; }));
    }
    // Ctrl+] d and Enter on the default protocol, once the far end waits:
    // the receiver's first bytes start its sender.
    void AskForTheDownload() {
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
        Keys({"C-]", "d"});
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
        Keys({"Enter"});
    }
    // The directory kaltrix started in holds nothing new but its log, and the
    // download directory is private and holds only plain, non-executable files.
    void ExpectOnlyTheDownloadDirectoryChanged() {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(before_.count(name) || name == "t.log" || name == "state" || name == "tmux.sock")
                << "in the current directory: " << name;
        }
        EXPECT_EQ(ModeOf(downloads_), 0700u);
        for (const auto& entry : fs::directory_iterator(downloads_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name.front(), '.') << name;
            EXPECT_EQ(ModeOf(entry.path()) & 0111, 0u) << name;
        }
        for (const auto& entry : fs::directory_iterator(home_))
            EXPECT_EQ(entry.path().filename(), "Downloads") << "in the home: " << entry.path();
    }

    fs::path far_ = dir_ / "far";
    fs::path home_ = dir_ / "home";
    fs::path downloads_ = home_ / "Downloads";
    std::set<std::string> before_;
};

// Ctrl+] d with the m2z Zmodem while the far end's plain sz sends.
TEST_F(HostileDownload, SzsSettingsAndProgramsLandInTheDownloadDirectoryAsPlainFiles) {
    for (const char* name : {".bash_aliases", "comm.ini", "vt100.key"}) Offer(name);
    Offer("kermit", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
    StartSession("m2z-Zmodem Receive",
                 "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; "
                 "sz .bash_aliases comm.ini vt100.key kermit; code=$?; "
                 "while :; do printf 'sz-ended %s\\r\\n' $code; sleep 1; done");
    AskForTheDownload();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("sz-ended 0"); }, 60s)) << ScreenText();
    EXPECT_TRUE(ScreenHas("[m2z-Zmodem Receive: completed into ")) << ScreenText();
    EXPECT_NE(Log().find("m2z-Zmodem Receive: completed into " + downloads_.string()), std::string::npos);
    EXPECT_NE(Log().find(".bash_aliases: received as _bash_aliases"), std::string::npos) << Log();
    EXPECT_EQ(ReadFile(downloads_ / "_bash_aliases"), "from the far end: .bash_aliases\n");
    for (const char* name : {"comm.ini", "vt100.key", "kermit"})
        EXPECT_EQ(ReadFile(downloads_ / name), "from the far end: " + std::string(name) + "\n") << name;
    ExpectOnlyTheDownloadDirectoryChanged();
}

// Ctrl+] d with C-Kermit while the far end's kermit names its file
// "../.bashrc": it arrives as _bashrc in the download directory.
TEST_F(HostileDownload, KermitsPathLandsAsAPlainNameInTheDownloadDirectory) {
    Offer("dot.txt");
    // kermit sends only once the user has asked for the download.
    StartSession("CKERMIT download",
                 "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; "
                 "kermit -i -s dot.txt -a ../.bashrc; code=$?; "
                 "while :; do printf 'kermit-ended %s\\r\\n' $code; sleep 1; done");
    AskForTheDownload();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("kermit-ended 0"); }, 60s)) << ScreenText();
    EXPECT_TRUE(ScreenHas("[CKERMIT download: completed into ")) << ScreenText();
    EXPECT_NE(Log().find("CKERMIT download: completed into " + downloads_.string() +
                         "; .bashrc: received as _bashrc"),
              std::string::npos)
        << Log();
    EXPECT_EQ(ReadFile(downloads_ / "_bashrc"), "from the far end: dot.txt\n");
    EXPECT_FALSE(testsupport::Exists(home_ / ".bashrc"));
    ExpectOnlyTheDownloadDirectoryChanged();
}

}  // namespace
