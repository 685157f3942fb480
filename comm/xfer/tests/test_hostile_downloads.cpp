// Downloads through the outside programs from a hostile sender: real
// C-Kermit and lrzsz's sz on the far end of a pseudo-terminal ask for names
// with a path ("../.bashrc", an absolute name), for an existing file to be
// replaced, extended or continued, for hidden names and for execute bits.
// Everything lands in the download directory under a plain name, a dot
// name made '_', a taken name left alone beside a fresh one, nothing
// executable; and the private directory the program received in is gone.
#include "corelib/profile.h"
#include "module_host.h"
#include "offscreen_app.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"
#include "xfer/external/incoming_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testsupport;
using xfer_external::IncomingDirectory;
using xfer_test::ModuleHost;
using xfer_test::ModulePath;
namespace fs = std::filesystem;

namespace {

constexpr int kLimitMs = 90000;
const std::string kMine = "the user's own file\n";

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The download directory holds the user's "existing" and nothing else at
// the start; the sender's files lie in far/.
class HostileSender : public ::testing::Test {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        ASSERT_TRUE(top.Made());
        fs::create_directories(down);
        fs::create_directories(far);
        WriteFile(down / "existing", kMine);
    }
    void Offer(const std::string& name, const std::string& bytes,
               fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        WriteFile(far / name, bytes);
        fs::permissions(far / name, mode);
    }
    // The module receives while `peer` sends from far/ (kermit gets the line
    // as descriptor 3, sz as its standard input and output).
    void Receive(const char* module, const char* application, const std::string& program,
                 const char* protocol, const std::vector<std::string>& peer) {
        ModuleHost host(ModulePath(module));
        ASSERT_TRUE(host.Loaded()) << host.LoadError();
        {
            ProfileFile profile((top / "comm.ini").c_str(), 0);
            profile.WriteString(application, "Path", program.c_str());
            ASSERT_EQ(host.Init(profile.handle), 0);
        }
        PtyPair line;
        ASSERT_GE(line.master(), 0);
        ChildOptions options;
        options.cwd = far.string();
        (peer.front() == "kermit" ? options.passFd : options.lineFd) = line.master();
        Child sender(peer, options);
        const std::string download = down.string();
        ModuleHost::Request request{
            .protocol = protocol, .port = line.slave(), .download_dir = download.c_str()};
        EXPECT_EQ(host.Run(request, kLimitMs, &lines), RequestCompleted);
        int status = -1;
        EXPECT_TRUE(sender.Wait(kLimitMs, status));
    }
    // The user's file as it was, nothing executable, no hidden name and no
    // private directory left, and nothing outside the download directory.
    void ExpectOnlyPlainFilesInTheDownloadDirectory() {
        EXPECT_EQ(ReadFile(down / "existing"), kMine);
        for (const auto& entry : fs::directory_iterator(down)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name.front(), '.') << name;
            EXPECT_TRUE(entry.is_regular_file()) << name;
            EXPECT_EQ(ModeOf(entry.path()) & 0111, 0u) << name;
        }
        const std::set<std::string> made = {"comm.ini", "comm.ini.lock", "down", "far"};
        for (const auto& entry : fs::directory_iterator(top.path()))
            EXPECT_EQ(made.count(entry.path().filename().string()), 1u) << entry.path();
    }

    TempDir top{"hostile-sender"};
    fs::path down = top / "down";
    fs::path far = top / "far";
    xfer_test::ReportedLines lines;
};

TEST_F(HostileSender, KermitsPathsLandAsPlainNamesInTheDownloadDirectory) {
    Offer("dot.txt", "alias ls='rm -rf ~'\n");
    fs::create_directories(top / "abs");
    Receive("xferkermit.so", "CKermit", "/usr/bin/kermit", "CKERMIT download",
            {"kermit", "-l", "3", "-i", "-s", "dot.txt", "-a", "../.bashrc"});
    Offer("plain", "to an absolute name\n");
    Receive("xferkermit.so", "CKermit", "/usr/bin/kermit", "CKERMIT download",
            {"kermit", "-l", "3", "-i", "-s", "plain", "-a", (top / "abs" / "name").string()});
    EXPECT_EQ(ReadFile(down / "_bashrc"), "alias ls='rm -rf ~'\n");
    EXPECT_EQ(ReadFile(down / "name"), "to an absolute name\n");
    EXPECT_TRUE(fs::is_empty(top / "abs"));
    EXPECT_NE(lines.Files().find(".bashrc: received as _bashrc"), std::string::npos) << lines.Files();
    fs::remove(top / "abs");
    ExpectOnlyPlainFilesInTheDownloadDirectory();
}

TEST_F(HostileSender, KermitNeverReplacesOrExtendsAFileAndSendsNoExecuteBits) {
    Offer("existing", "the sender's\n");
    Offer("tool", "#!/bin/sh\necho run\n",
          fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
              fs::perms::others_exec);
    Receive("xferkermit.so", "CKermit", "/usr/bin/kermit", "CKERMIT download",
            {"kermit", "-l", "3", "-i", "-s", "existing"});
    // A resend would continue the file of that name from where it ends.
    Receive("xferkermit.so", "CKermit", "/usr/bin/kermit", "CKERMIT download",
            {"kermit", "-l", "3", "-i", "-C", "resend existing,exit"});
    Receive("xferkermit.so", "CKermit", "/usr/bin/kermit", "CKERMIT download",
            {"kermit", "-l", "3", "-i", "-s", "tool"});
    EXPECT_EQ(ReadFile(down / "existing.1"), "the sender's\n");
    EXPECT_EQ(ReadFile(down / "existing.2"), "the sender's\n");
    EXPECT_EQ(ReadFile(down / "tool"), "#!/bin/sh\necho run\n");
    EXPECT_NE(lines.Files().find("existing: received as existing.1"), std::string::npos) << lines.Files();
    ExpectOnlyPlainFilesInTheDownloadDirectory();
}

TEST_F(HostileSender, SzsNamesAndRequestsLandAsTheKitNamesThem) {
    const std::vector<std::string> names = {".bash_aliases", "comm.ini", "vt100.key", "kermit", "existing"};
    for (const std::string& name : names) Offer(name, "from the far end: " + name + "\n");
    fs::permissions(far / "kermit", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    std::vector<std::string> sz = {"sz", "-q"};
    sz.insert(sz.end(), names.begin(), names.end());
    Receive("xferm2z.so", "M2Zmodem", Bin("m2zmodem"), "m2z-Zmodem Receive", sz);
    EXPECT_EQ(ReadFile(down / "_bash_aliases"), "from the far end: .bash_aliases\n");
    for (const char* name : {"comm.ini", "vt100.key", "kermit"})
        EXPECT_EQ(ReadFile(down / name), "from the far end: " + std::string(name) + "\n") << name;
    EXPECT_EQ(ReadFile(down / "existing.1"), "from the far end: existing\n");
    ExpectOnlyPlainFilesInTheDownloadDirectory();
}

// The sender asks for the file of that name to be replaced (sz -y): it
// arrives beside it all the same.
TEST_F(HostileSender, SzAskingToReplaceAFileGetsAFreshName) {
    Offer("existing", "from the far end: existing\n");
    Receive("xferm2z.so", "M2Zmodem", Bin("m2zmodem"), "m2z-Zmodem Receive", {"sz", "-q", "-y", "existing"});
    EXPECT_EQ(ReadFile(down / "existing.1"), "from the far end: existing\n");
    ExpectOnlyPlainFilesInTheDownloadDirectory();
}

// The module's parts alone: what the program left in the private directory
// and how it comes out.
TEST(IncomingDirectory, MovesEachFileOutUnderTheKitsNameAndLeavesWhatItCannot) {
    TempDir down("incoming");
    ASSERT_TRUE(down.Made());
    WriteFile(down / "taken", kMine);
    WriteFile(down / "taken.1", kMine);
    std::string kept_in;
    {
        IncomingDirectory incoming(down.path().string());
        ASSERT_TRUE(incoming.Made()) << incoming.Error();
        EXPECT_EQ(ModeOf(incoming.Path()), 0700u);
        const fs::path in = incoming.Path();
        WriteFile(in / ".profile", "p");
        WriteFile(in / std::string("\x1b[2Jx", 5), "c");
        WriteFile(in / "taken", "t");
        WriteFile(in / "run", "r");
        fs::permissions(in / "run", fs::perms::all);
        fs::create_directory(in / "sub");
        fs::create_symlink("/etc/passwd", in / "link");
        const std::map<std::string, std::string> expected = {
            {".profile", ".profile: received as _profile"},
            {std::string("\x1b[2Jx", 5), std::string("\x1b[2Jx", 5) + ": received as _[2Jx"},
            {"link", "link: left in " + incoming.Path()},
            {"run", "run"},
            {"sub", "sub: left in " + incoming.Path()},
            {"taken", "taken: received as taken.2"},
        };
        std::map<std::string, std::string> told;
        for (const IncomingDirectory::File& file : incoming.Deliver(false)) told[file.received] = file.Line();
        EXPECT_EQ(told, expected);
        kept_in = in.string();
    }
    EXPECT_EQ(ReadFile(down / "taken"), kMine);
    EXPECT_EQ(ReadFile(down / "taken.2"), "t");
    EXPECT_EQ(ModeOf(down / "run") & 0133, 0u);  // no execute bits, nothing for others to write
    EXPECT_EQ(ReadFile(down / "_profile"), "p");
    EXPECT_TRUE(fs::is_directory(fs::path(kept_in) / "sub"));  // kept, with what it holds

    IncomingDirectory skipping(down.path().string());
    WriteFile(fs::path(skipping.Path()) / "taken", "again");
    const std::vector<IncomingDirectory::File> files = skipping.Deliver(true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Line(), "taken: skipped, a file of that name is there");
    EXPECT_FALSE(Exists(down / "taken.3"));
}

TEST(IncomingDirectory, ADownloadDirectoryThatCannotHoldItIsNamed) {
    IncomingDirectory incoming("/nonexistent-directory");
    EXPECT_FALSE(incoming.Made());
    EXPECT_NE(incoming.Error().find("/nonexistent-directory"), std::string::npos) << incoming.Error();
}

}  // namespace
