// Every protocol of the internal module, loaded by the test host, against
// lrzsz on the other end of a pseudo-terminal, and what the status box shows
// of each file: resumed, kept under a new name, skipped in mid-batch.
#include "corelib/profile.h"
#include "module_host.h"
#include "offscreen_app.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"
#include "xfer/xferstat/status_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testsupport;
using xfer_test::ModuleHost;
using xfer_test::ModulePath;

namespace {

constexpr int kTransferLimitMs = 120000;

// What the status box told about the files and messages.
class BoxRecord : public StatusObserver {
public:
    void TransferStarted(StatusBox& box) override { started_box = &box; }
    void FileStarted(const char*, const char*, uint32_t) override {}
    void Progress(const TransferProgress& progress) override {
        file_size = progress.file_size;
        file_bytes = progress.file_bytes;
    }
    void FileLine(const char* text, FileOutcome outcome) override {
        std::lock_guard lock(mutex_);
        lines.push_back({text, outcome});
    }
    void MessageLine(const char* text) override {
        std::lock_guard lock(mutex_);
        messages.push_back(text);
    }
    void TransferEnded(int) override { ended = true; }

    struct Line {
        std::string text;
        FileOutcome outcome;
    };
    std::vector<FileOutcome> Outcomes() {
        std::lock_guard lock(mutex_);
        std::vector<FileOutcome> outcomes;
        for (const Line& line : lines) outcomes.push_back(line.outcome);
        return outcomes;
    }
    bool SawMessage(const std::string& text) {
        std::lock_guard lock(mutex_);
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
    std::atomic<StatusBox*> started_box{nullptr};
    std::atomic<bool> ended{false};
    std::atomic<uint32_t> file_size{0}, file_bytes{0};  // of the latest progress
    std::vector<Line> lines;
    std::vector<std::string> messages;

private:
    std::mutex mutex_;
};

struct ProtocolCase {
    const char* name;
    const char* protocol;
    bool module_sends;
    bool xmodem;
    std::vector<std::string> peer;  // lrzsz; file names are appended for senders and X receivers
};

void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

// A transfer between the loaded module and an lrzsz program.
class Transfer {
public:
    Transfer() {
        winlib::testing::TestApplication();
        mkdir(src.c_str(), 0755);
        mkdir(dst.c_str(), 0755);
    }
    void Settings(long resume, long skip, long auto_close = 1) {
        profile.WriteInt("Internal Protocols", "ZMRes", resume);
        profile.WriteInt("Internal Protocols", "SkipDup", skip);
        profile.WriteInt("Internal Protocols", "Auto Close", auto_close);
    }
    // Runs the protocol with the peer; the files are names in src (sent) or
    // expected in dst (received).
    int32_t Run(const char* protocol, bool module_sends, bool xmodem, std::vector<std::string> peer,
                const std::vector<std::string>& files, int line_fd = -1, int peer_fd = -1,
                const std::function<void()>& between = {}) {
        ModuleHost host(ModulePath("xferint.so"));
        if (!host.Loaded() || host.Init(profile.handle) != 0) return ModuleHost::kRefused;
        if (!module_sends || xmodem) peer.insert(peer.end(), files.begin(), files.end());
        PtyPair pty;
        Child child(
            peer, {module_sends ? dst : src, dir / "peer.log", peer_fd >= 0 ? peer_fd : pty.slave(), -1, 0});
        pty.CloseSlave();
        ModuleHost::Request request{.protocol = protocol, .port = line_fd >= 0 ? line_fd : pty.master()};
        std::string download = dst + download_suffix;
        if (module_sends)
            for (const std::string& f : files) request.files.push_back(src + "/" + f);
        else if (xmodem)
            request.files.push_back(dst + "/" + files[0]);
        else if (!no_download_dir)
            request.download_dir = download.c_str();
        int32_t result = host.Run(request, kTransferLimitMs, &box, between);
        int status = -1;
        EXPECT_TRUE(child.Wait(30000, status)) << "the peer did not end";
        if (peer_must_succeed) {
            EXPECT_EQ(status, 0) << ReadFile(dir / "peer.log");
        }
        return result;
    }

    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    std::string profile_path = dir / "comm.ini";
    ProfileFile profile{profile_path.c_str(), 0};
    BoxRecord box;
    bool peer_must_succeed = true;
    std::string download_suffix;   // appended to the download directory
    bool no_download_dir = false;  // the request names none
};

// Xmodem pads the last block with ^Z.
void ExpectXmodemCopy(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& got) {
    ASSERT_GE(got.size(), sent.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(sent.size()), got.end(),
                            [](uint8_t b) { return b == 0x1A; }));
}

class Protocols : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(Protocols, FilesArriveWholeAndEachIsShownDone) {
    const ProtocolCase& c = GetParam();
    Transfer t;
    std::vector<std::string> names = {"first.bin"};
    if (!c.xmodem) names.push_back("second.bin");
    WriteFile(t.src + "/first.bin", RandomBytes(70000, 1));
    WriteFile(t.src + "/second.bin", RandomBytes(3000, 2));
    EXPECT_EQ(t.Run(c.protocol, c.module_sends, c.xmodem, c.peer, names), RequestCompleted);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (c.xmodem)
            ExpectXmodemCopy(ReadBytes(t.src + "/" + name), ReadBytes(t.dst + "/" + name));
        else
            EXPECT_TRUE(ReadBytes(t.src + "/" + name) == ReadBytes(t.dst + "/" + name));
    }
    EXPECT_EQ(t.box.Outcomes(), std::vector<FileOutcome>(names.size(), FileOutcome::Done));
    EXPECT_TRUE(t.box.ended);
}

const ProtocolCase kCases[] = {
    {"XmodemReceive", "Xmodem Receive", false, true, {"sx", "-b"}},
    {"XModem1KReceive", "XModem 1K Receive", false, true, {"sx", "-b", "-k"}},
    {"YModemReceive", "YModem Receive", false, false, {"sb", "-b"}},
    {"YModemGReceive", "YModem G Receive", false, false, {"sb", "-b"}},
    {"ZModemReceive", "ZModem Receive", false, false, {"sz", "-b"}},
    {"ZedZapReceive", "ZedZap Receive", false, false, {"sz", "-b", "-8"}},
    {"XmodemSend", "Xmodem Send", true, true, {"rx", "-b"}},
    {"XModem1KSend", "XModem 1K Send", true, true, {"rx", "-b", "-c"}},
    {"YModemSend", "YModem Send", true, false, {"rb", "-b"}},
    {"YModemGSend", "YModem G Send", true, false, {"rb", "-b"}},
    {"ZModemSend", "ZModem Send", true, false, {"rz", "-b"}},
    {"ZedZapSend", "ZedZap Send", true, false, {"rz", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, Protocols, ::testing::ValuesIn(kCases), testsupport::ParamName());

TEST(ProtocolFiles, ZmodemResumesAnExistingFileWhateverSkipDupSays) {
    Transfer t;
    t.Settings(1, 1);
    std::vector<uint8_t> data = RandomBytes(200000, 3);
    WriteFile(t.src + "/part.bin", data);
    WriteFile(t.dst + "/part.bin", std::vector<uint8_t>(data.begin(), data.begin() + 120000));
    EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"part.bin"}), RequestCompleted);
    EXPECT_TRUE(ReadBytes(t.dst + "/part.bin") == data);
    EXPECT_TRUE(t.box.SawMessage("Resuming File"));
    EXPECT_EQ(t.box.Outcomes(), std::vector<FileOutcome>{FileOutcome::Done});
}

TEST(ProtocolFiles, TheDownloadDirectoryMayEndInASlashOrBeMissing) {
    Transfer t;
    WriteFile(t.src + "/one", "1");
    t.download_suffix = "/";
    EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"one"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/one"), "1");

    WriteFile(t.src + "/two", "2");
    t.no_download_dir = true;
    InDirectory here(t.dst);  // received into the current directory
    EXPECT_EQ(t.Run("YModem Receive", false, false, {"sb", "-b"}, {"two"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/two"), "2");
}

TEST(ProtocolFiles, RenameKeepsTheOldFileUnderTheNextFreeName) {
    Transfer t;
    t.Settings(0, 0);
    WriteFile(t.src + "/FILE.ZIP", "the new one");
    WriteFile(t.dst + "/FILE.ZIP", "the old one");
    EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"FILE.ZIP"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/FILE.ZIP"), "the new one");
    EXPECT_EQ(ReadFile(t.dst + "/FILE.Z-1"), "the old one");

    WriteFile(t.src + "/FILE.ZIP", "the newest");
    EXPECT_EQ(t.Run("YModem Receive", false, false, {"sb", "-b"}, {"FILE.ZIP"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/FILE.ZIP"), "the newest");
    EXPECT_EQ(ReadFile(t.dst + "/FILE.Z-2"), "the new one");
}

TEST(ProtocolFiles, AFileSkippedInMidBatchIsShownAsSkipped) {
    Transfer t;
    t.Settings(1, 1);  // resuming is Zmodem's: Ymodem follows SkipDup
    for (const char* name : {"a", "b", "c"}) WriteFile(t.src + "/" + name, std::string(5000, *name));
    WriteFile(t.dst + "/b", "kept");
    EXPECT_EQ(t.Run("YModem Receive", false, false, {"sb", "-b"}, {"a", "b", "c"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/b"), "kept");
    EXPECT_EQ(ReadFile(t.dst + "/c"), std::string(5000, 'c'));
    ASSERT_EQ(t.box.lines.size(), 3u);
    EXPECT_EQ(t.box.lines[1].text, "b : Skipped");
    EXPECT_EQ(t.box.Outcomes(),
              (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Skipped, FileOutcome::Done}));
}

// A line slow enough that a transfer can be watched and stopped.
struct SlowLine {
    PtyPair module_side, peer_side;
    NoisyRelay relay{module_side.slave(), peer_side.master(), 2e-5, 0, 9, 30000};
};

TEST(ProtocolFiles, TheButtonAbortsATransferWhichThenFails) {
    Transfer t;
    t.peer_must_succeed = false;  // told to cancel, rz ends in failure
    WriteFile(t.src + "/big.bin", RandomBytes(400000, 6));
    SlowLine line;
    bool pressed = false;
    auto between = [&] {
        StatusBox* box = t.box.started_box;
        if (box != nullptr && !pressed && t.box.file_bytes > 10000) {
            pressed = true;
            box->PressButton();
        }
    };
    EXPECT_EQ(t.Run("ZModem Send", true, false, {"rz", "-b"}, {"big.bin"}, line.module_side.master(),
                    line.peer_side.slave(), between),
              RequestFailed);
    EXPECT_TRUE(t.box.SawMessage("User Abort"));
    EXPECT_EQ(t.box.Outcomes(), std::vector<FileOutcome>{FileOutcome::Failed});
}

TEST(ProtocolFiles, AFileDroppedOnTheWindowDuringABatchSendIsSentToo) {
    Transfer t;
    WriteFile(t.src + "/first.bin", RandomBytes(60000, 7));
    WriteFile(t.dir / "dropped.txt", "dropped while sending");
    SlowLine line;
    bool dropped = false;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(t.dir / "dropped.txt"))});
    auto between = [&] {
        StatusBox* box = t.box.started_box;
        if (box == nullptr || dropped || t.box.file_bytes == 0) return;
        dropped = true;
        QWidget* window = winlib::WindowWidget(box->Window());
        EXPECT_EQ(window->windowTitle(), "Zmodem Send");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    };
    EXPECT_EQ(t.Run("ZModem Send", true, false, {"rz", "-b"}, {"first.bin"}, line.module_side.master(),
                    line.peer_side.slave(), between),
              RequestCompleted);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(ReadFile(t.dst + "/dropped.txt"), "dropped while sending");
    EXPECT_EQ(t.box.Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Done}));
}

TEST(ProtocolFiles, TheStatusWindowDuringATransfer) {
    Transfer t;
    t.Settings(1, 1, 0);
    WriteFile(t.src + "/archive.zip", RandomBytes(90000, 4));
    WriteFile(t.src + "/readme.txt", RandomBytes(4000, 5));
    SlowLine line;
    QPixmap shot;
    bool pressed = false;
    auto between = [&] {
        StatusBox* box = t.box.started_box;
        if (box == nullptr) return;
        if (shot.isNull() && t.box.file_size > 50000 && t.box.file_bytes > t.box.file_size / 2)
            shot = winlib::WindowWidget(box->Window())->grab();
        if (t.box.ended && !pressed) {
            pressed = true;  // auto close is off: the button now closes
            box->PressButton();
        }
    };
    EXPECT_EQ(t.Run("ZModem Send", true, false, {"rz", "-b"}, {"readme.txt", "archive.zip"},
                    line.module_side.master(), line.peer_side.slave(), between),
              RequestCompleted);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), shot.height());
    const char* keep = std::getenv("KALTRIX_SCREENSHOT");
    std::string path = keep != nullptr ? keep : t.dir / "status.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
}

}  // namespace
