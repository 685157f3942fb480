// The protocols that run an outside program, end to end as a user drives
// them: kaltrix with viovtterm in a tmux pane, Ctrl+] u and Ctrl+] d, and on the
// line's far end a real C-Kermit or lrzsz. Two files go each way, one of
// them named with a blank and shell characters, which arrive intact and run
// nothing; a sender that dies mid-transfer ends the wait and the session
// goes on. While a file goes, the status box shows what the program prints
// of it: the name, the size, and the bytes so far as they grow.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "corelib/profile.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/pty_pair.h"
#include "testsupport/vio_pane.h"

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;
namespace fs = std::filesystem;

// A name that would run a command if a shell ever saw it.
const std::string kOddName = "a b;touch x$(id).txt";

class OutsideTransfer : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        for (const fs::path& d : {downloads_, uploads_, farEnd_}) fs::create_directory(d);
        // m2zmodem lies beside kaltrix. A pane's PATH is that of the tmux
        // client that made it, so the test's own.
        const char* path = std::getenv("PATH");
        std::string ours = path != nullptr ? path : "/usr/bin:/bin";
        if (ours.rfind(vio_pane::kBin + ":", 0) != 0)
            setenv("PATH", (vio_pane::kBin + ":" + ours).c_str(), 1);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : Screen()) std::cerr << line << "\n";
            std::cerr << Log();
        }
    }
    // The user's comm.ini: defaults for both directions, and the far end: a shell in
    // far/ running `script`.
    void StartTerminal(const std::string& upload, const std::string& download, const std::string& script) {
        {
            ProfileFile profile(UserProfile().c_str(), 0);
            profile.WriteString("ComServer", "DefUploadProt", upload.c_str());
            profile.WriteString("ComServer", "DefDownloadProt", download.c_str());
            profile.WriteString("ComServer", "UploadLoc", uploads_.c_str());
        }
        Start("viovtterm", 24, "cd far && " + script, "t", false, {"--download-dir", downloads_.string()});
        ASSERT_TRUE(WaitFor([&] { return Log().find("terminal size") != std::string::npos; }));
    }
    // Ctrl+] u with the default protocol, `names` typed at the prompt.
    void SendFiles(const std::string& names) {
        Keys({"C-]", "u"});
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files with"); })) << ScreenText();
        Keys({"Enter"});
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files:"); })) << ScreenText();
        Tmux({"send-keys", "-t", "t", "-l", names});
        Keys({"Enter"});
    }
    void SendBothFiles() { SendFiles("plain.bin \"" + kOddName + "\""); }
    // The far end's `script` prints "waiting", reads a byte and sends:
    // Ctrl+] d, and Enter takes m2z-Zmodem Receive.
    void ReceiveWithM2z(const std::string& script) {
        StartTerminal("ZModem Send", "m2z-Zmodem Receive", script);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
        Keys({"C-]", "d"});
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
        Keys({"Enter"});
    }
    // Two files in `where`: their contents.
    std::pair<std::string, std::string> Offer(const fs::path& where) {
        std::pair<std::string, std::string> bytes{testsupport::RandomText(150000, 1),
                                                  testsupport::RandomText(70000, 2)};
        WriteFile(where / "plain.bin", bytes.first);
        WriteFile(where / kOddName, bytes.second);
        return bytes;
    }
    void ExpectArrived(const fs::path& where, const std::pair<std::string, std::string>& bytes) {
        EXPECT_EQ(ReadFile(where / "plain.bin"), bytes.first);
        EXPECT_EQ(ReadFile(where / kOddName), bytes.second);
        // Nothing ran the name's command, anywhere the programs were.
        for (const fs::path& d : {dir_, downloads_, uploads_, farEnd_})
            for (const auto& entry : fs::directory_iterator(d))
                EXPECT_NE(entry.path().filename().string().rfind("xuid=", 0), 0u) << entry.path();
    }

    // The box's field `label` ("File", "Size", "Done") as shown now, or "".
    std::string BoxField(const std::string& label) {
        const std::regex field("\\s" + label + "\\s{2,}(.*\\S)\\s*\\S?$");
        for (const std::string& line : Screen()) {
            std::smatch match;
            std::string inner = line.size() > 70 ? line.substr(0, 70) : line;
            if (std::regex_search(inner, match, field)) return match[1].str();
        }
        return "";
    }
    // Watches the box until the outcome `outcome` shows: the file's name and
    // size as `name` and `size` were seen, and the bytes done at more than
    // one count between none and all before the end.
    void ExpectTheBoxFollows(const std::string& name, std::size_t size, const std::string& outcome) {
        const std::string sizeText = std::to_string(size) + " bytes";
        bool named = false, sized = false;
        std::set<std::size_t> between;
        const bool ended = WaitFor(
            [&] {
                if (ScreenHas(outcome)) return true;
                named = named || BoxField("File") == name;
                sized = sized || BoxField("Size") == sizeText;
                const std::string done = BoxField("Done");
                if (!done.empty() && std::isdigit(static_cast<unsigned char>(done[0]))) {
                    const std::size_t bytes = std::stoull(done);
                    if (bytes > 0 && bytes < size) between.insert(bytes);
                }
                return false;
            },
            120s);
        EXPECT_TRUE(ended) << ScreenText();
        EXPECT_TRUE(named) << name;
        EXPECT_TRUE(sized) << sizeText;
        EXPECT_GE(between.size(), 2u) << "counts seen under way: " << between.size();
    }

    fs::path downloads_ = dir_ / "down";
    fs::path uploads_ = dir_ / "up";
    fs::path farEnd_ = dir_ / "far";
};

TEST_F(OutsideTransfer, CKermitUploadSendsTwoFilesToKermitOnTheFarEnd) {
    auto bytes = Offer(uploads_);
    StartTerminal("CKERMIT upload", "ZModem Receive",
                  "kermit -i -r; code=$?; while :; do echo kermit-ended $code; sleep 1; done");
    SendBothFiles();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("kermit-ended 0"); })) << ScreenText();
    ExpectArrived(farEnd_, bytes);
    EXPECT_TRUE(ScreenHas("[CKERMIT upload: completed"));
}

TEST_F(OutsideTransfer, CKermitDownloadReceivesWhatKermitSends) {
    auto bytes = Offer(farEnd_);
    // kermit sends only once the user has asked for the download.
    StartTerminal("ZModem Send", "CKERMIT download",
                  "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; kermit -i -s plain.bin '" +
                      kOddName +
                      "'; code=$?; while :; do printf 'kermit-ended %s\\r\\n' $code; sleep 1; done");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
    Keys({"Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("kermit-ended 0"); })) << ScreenText();
    ExpectArrived(downloads_, bytes);
    EXPECT_TRUE(ScreenHas("[CKERMIT download: completed"));
}

TEST_F(OutsideTransfer, M2zZmodemSendReachesRz) {
    auto bytes = Offer(uploads_);
    StartTerminal("m2z-Zmodem Send", "ZModem Receive",
                  "rz; code=$?; while :; do echo rz-ended $code; sleep 1; done");
    SendBothFiles();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("rz-ended 0"); })) << ScreenText();
    ExpectArrived(farEnd_, bytes);
    EXPECT_TRUE(ScreenHas("[m2z-Zmodem Send: completed"));
}

TEST_F(OutsideTransfer, M2zZmodemReceiveTakesWhatSzSends) {
    auto bytes = Offer(farEnd_);
    ReceiveWithM2z("stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sz plain.bin '" +
                   kOddName + "'; code=$?; while :; do printf 'sz-ended %s\\r\\n' $code; sleep 1; done");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("sz-ended 0"); })) << ScreenText();
    ExpectArrived(downloads_, bytes);
    EXPECT_TRUE(ScreenHas("[m2z-Zmodem Receive: completed"));
}

// The far ends go slowly enough for the box to be read under way: pv holds
// lrzsz's stream to 2 MB a second, and the sending kermit pauses between
// packets.
TEST_F(OutsideTransfer, TheBoxShowsTheProgressOfADownloadFromSz) {
    const std::string bytes = testsupport::RandomText(6u << 20, 4);
    WriteFile(farEnd_ / "big.bin", bytes);
    ReceiveWithM2z("stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sz big.bin | pv -q -L 2m; "
                   "exec sleep 60");
    ExpectTheBoxFollows("big.bin", bytes.size(), "[m2z-Zmodem Receive: completed");
    EXPECT_EQ(ReadFile(downloads_ / "big.bin"), bytes);
}

TEST_F(OutsideTransfer, TheBoxShowsTheProgressOfAnUploadToRz) {
    const std::string bytes = testsupport::RandomText(6u << 20, 5);
    WriteFile(uploads_ / "big.bin", bytes);
    StartTerminal("m2z-Zmodem Send", "ZModem Receive", "stty raw -echo; pv -q -L 2m | rz; exec sleep 60");
    SendFiles("big.bin");
    ExpectTheBoxFollows("big.bin", bytes.size(), "[m2z-Zmodem Send: completed");
    EXPECT_TRUE(WaitFor([&] { return ReadFile(farEnd_ / "big.bin") == bytes; }));
}

TEST_F(OutsideTransfer, TheBoxShowsTheProgressOfAKermitDownload) {
    const std::string bytes = testsupport::RandomText(2u << 20, 6);
    WriteFile(farEnd_ / "big.bin", bytes);
    StartTerminal("ZModem Send", "CKERMIT download",
                  "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; "
                  "kermit -i -C 'set send pause 2,send big.bin,exit'; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
    Keys({"Enter"});
    ExpectTheBoxFollows("big.bin", bytes.size(), "[CKERMIT download: completed");
    EXPECT_EQ(ReadFile(downloads_ / "big.bin"), bytes);
}

// An upload on a serial line of 1 MiB a second each way (two
// pseudo-terminal pairs joined by a relay), to kermit on its far end.
TEST_F(OutsideTransfer, TheBoxShowsTheProgressOfAKermitUploadOnASlowSerialLine) {
    const std::string bytes = testsupport::RandomText(3u << 20, 7);
    WriteFile(uploads_ / "big.bin", bytes);
    testsupport::PtyPair near, far;
    ASSERT_GE(near.master(), 0);
    ASSERT_GE(far.master(), 0);
    testsupport::NoisyRelay line(near.master(), far.master(), 0, 0, 1, 1u << 20);
    {
        ProfileFile profile(UserProfile().c_str(), 0);
        profile.WriteString("ComServer", "DefUploadProt", "CKERMIT upload");
        profile.WriteString("ComServer", "UploadLoc", uploads_.c_str());
    }
    testsupport::Child receiver({"kermit", "-l", ttyname(far.slave()), "-i", "-r"},
                                {farEnd_.string(), (dir_ / "far.log").string(), -1, -1, 0});
    StartComm("viovtterm", 24, {"--line", ttyname(near.slave()), "--speed", "115200"}, "t", false);
    ASSERT_TRUE(WaitFor([&] { return Log().find("terminal size") != std::string::npos; }));
    SendFiles("big.bin");
    ExpectTheBoxFollows("big.bin", bytes.size(), "[CKERMIT upload: completed");
    EXPECT_TRUE(WaitFor([&] { return ReadFile(farEnd_ / "big.bin") == bytes; }));
}

// rz's session ends with its ZFIN and nothing more: the shell that ran sz
// reads no header of rz's, and its next line shows at once.
TEST_F(OutsideTransfer, M2zZmodemReceiveLeavesNothingInTheSendersShell) {
    auto bytes = Offer(farEnd_);
    ReceiveWithM2z(
        "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sz plain.bin; "
        "printf 'SZ-RC=%s\\r\\n' $?; timeout 3 cat > after.txt; "
        "printf 'shell-read %s\\r\\n' $(wc -c < after.txt); exec sleep 60");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("SZ-RC=0"); })) << ScreenText();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("shell-read 0"); }))
        << ScreenText() << ReadFile(farEnd_ / "after.txt");
    EXPECT_EQ(ReadFile(downloads_ / "plain.bin"), bytes.first);
    EXPECT_TRUE(ScreenHas("[m2z-Zmodem Receive: completed"));
}

// The sender is killed under way; the receiver gives up, the wait ends, and
// the line is the session's again.
TEST_F(OutsideTransfer, ASenderThatDiesMidTransferEndsTheWaitAndTheSessionGoesOn) {
    WriteFile(farEnd_ / "huge.bin", testsupport::RandomText(64u << 20, 3));
    ReceiveWithM2z(
        "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sz huge.bin & sleep 1; "
        "kill -9 $!; while :; do printf 'sender-gone\\r\\n'; sleep 1; done");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("[m2z-Zmodem Receive: failed"); })) << ScreenText();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("sender-gone"); })) << ScreenText();
}

}  // namespace
