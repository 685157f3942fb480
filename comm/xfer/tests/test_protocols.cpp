// Every protocol of the internal module, loaded by the test host, against
// lrzsz on the other end of a pseudo-terminal, and what the status box shows
// of each file: resumed, skipped in mid-batch, aborted, dropped on the window.
#include "module_transfer.h"
#include "offscreen_app.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testsupport;
using xfer_test::Transfer;

namespace {

// One pairing of a module protocol with the lrzsz program that plays the opposite part.
struct ProtocolCase {
    const char* name;
    const char* protocol;
    bool module_sends;
    // Xmodem carries a single file and no exact length, so these cases send one file and compare
    // it allowing for padding.
    bool xmodem;
    std::vector<std::string> peer;  // lrzsz; file names are appended for senders and X receivers
};

// gtest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

// Xmodem pads the last block with ^Z.
void ExpectXmodemCopy(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& got) {
    // Must come before std::equal, which reads sent.size() bytes from got without checking its
    // end. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_GE(got.size(), sent.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));
    // Whatever follows the sent bytes has to be padding, however long it is. With 128-byte blocks,
    // 70000 bytes fill 546 blocks and 112 bytes of the next, which leaves 16 bytes of ^Z.
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(sent.size()), got.end(),
                            [](uint8_t b) { return b == 0x1A; }));
}

class Protocols : public ::testing::TestWithParam<ProtocolCase> {};

// Runs one pairing from start to end, then compares source and destination files and the outcomes
// the box reported.
TEST_P(Protocols, FilesArriveWholeAndEachIsShownDone) {
    const ProtocolCase& c = GetParam();
    Transfer t;
    std::vector<std::string> names = {"first.bin"};
    if (!c.xmodem) names.push_back("second.bin");
    WriteFile(t.src + "/first.bin", RandomBytes(70000, 1));
    // Written in every case, but named to the sender only for the batch protocols.
    WriteFile(t.src + "/second.bin", RandomBytes(3000, 2));
    EXPECT_EQ(t.Run(c.protocol, c.module_sends, c.xmodem, c.peer, names), RequestCompleted);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Equality is tested inside EXPECT_TRUE, so a mismatch does not print tens of thousands of
        // byte values.
        if (c.xmodem)
            ExpectXmodemCopy(ReadBytes(t.src + "/" + name), ReadBytes(t.dst + "/" + name));
        else
            EXPECT_TRUE(ReadBytes(t.src + "/" + name) == ReadBytes(t.dst + "/" + name));
    }
    // Expects one Done per file sent, so a missing or doubled result line fails as well.
    EXPECT_EQ(t.box.Outcomes(), std::vector<FileOutcome>(names.size(), FileOutcome::Done));
    EXPECT_TRUE(t.box.ended);
}

// The peer is a sending program (sx, sb, sz) where the module receives and a receiving one (rx,
// rb, rz) where it sends. Both ends must agree on the variant: -k makes sx use 1024-byte blocks,
// -c makes rx ask for a CRC, and -8 lets sz go up to 8K blocks.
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

// Two runs on one Transfer: the first with a slash after the directory, the second with no
// directory given at all.
TEST(ProtocolFiles, TheDownloadDirectoryMayEndInASlashOrBeMissing) {
    Transfer t;
    WriteFile(t.src + "/one", "1");
    t.download_suffix = "/";
    EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"one"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/one"), "1");

    WriteFile(t.src + "/two", "2");
    t.no_download_dir = true;
    // Has to stay in scope until Run returns, since the file lands in whatever directory is
    // current during the transfer.
    InDirectory here(t.dst);  // received into the current directory
    EXPECT_EQ(t.Run("YModem Receive", false, false, {"sb", "-b"}, {"two"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/two"), "2");
}

// The skipped file sits between two good ones, which shows that the batch goes on after it and
// that the result lines stay with their own files.
TEST(ProtocolFiles, AFileSkippedInMidBatchIsShownAsSkipped) {
    Transfer t;
    t.Settings(1, 1);  // resuming is Zmodem's: Ymodem follows SkipDup
    // Each file is filled with its own letter, so data that ends up in the wrong file shows in the
    // comparison below.
    for (const char* name : {"a", "b", "c"}) WriteFile(t.src + "/" + name, std::string(5000, *name));
    WriteFile(t.dst + "/b", "kept");
    EXPECT_EQ(t.Run("YModem Receive", false, false, {"sb", "-b"}, {"a", "b", "c"}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/b"), "kept");
    EXPECT_EQ(ReadFile(t.dst + "/c"), std::string(5000, 'c'));
    // Guards the index into lines that follows.
    ASSERT_EQ(t.box.lines.size(), 3u);
    EXPECT_EQ(t.box.lines[1].text, "b : Skipped");
    EXPECT_EQ(t.box.Outcomes(),
              (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Skipped, FileOutcome::Done}));
}

// A line slow enough that a transfer can be watched and stopped.
struct SlowLine {
    // Declared before the relay because members are initialised in this order and the relay takes
    // its ends from both pairs; on destruction the relay goes first, while the pairs still exist.
    PtyPair module_side, peer_side;
    NoisyRelay relay{module_side.slave(), peer_side.master(), 2e-5, 0, 9, 30000};
};

// A download broken off by the button is continued by the next one, where
// it ended, whatever "SkipDup" says; only the kit's own part is continued.
TEST(ProtocolFiles, ZmodemContinuesADownloadItBrokeOff) {
    Transfer t;
    t.Settings(1, 1);
    std::vector<uint8_t> data = RandomBytes(200000, 3);
    WriteFile(t.src + "/part.bin", data);
    t.peer_must_succeed = false;  // told to cancel, sz ends in failure
    {
        // The slow line lives only in this block; the second run below is not given it.
        SlowLine line;
        bool pressed = false;
        auto between = [&] {
            StatusBox* box = t.box.started_box;
            // started_box is null until a transfer has begun. Waiting for more than 30000 of the
            // 200000 bytes leaves a real part on disk with much still to come, and pressed keeps
            // the button from being pressed again on later calls.
            if (box != nullptr && !pressed && t.box.file_bytes > 30000) {
                pressed = true;
                box->PressButton();
            }
        };
        EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"part.bin"}, line.module_side.master(),
                        line.peer_side.slave(), between),
                  RequestFailed);
    }
    size_t kept = ReadBytes(t.dst + "/part.bin").size();
    // With nothing kept, or everything, the second run would have nothing to continue and would
    // prove nothing.
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, data.size());
    t.peer_must_succeed = true;
    // Cleared so that "Resuming File" below can only come from the second run.
    t.box.messages.clear();
    EXPECT_EQ(t.Run("ZModem Receive", false, false, {"sz", "-b"}, {"part.bin"}), RequestCompleted);
    EXPECT_TRUE(ReadBytes(t.dst + "/part.bin") == data);
    EXPECT_TRUE(t.box.SawMessage("Resuming File"));
    // A copy under a new name would mean the kept part was treated as a duplicate instead of being
    // continued.
    EXPECT_FALSE(Exists(t.dst + "/part.bin.1"));
}

// The button is pressed once, after more than 10000 of the 400000 bytes, and the broken-off file
// must still get its one result line, as Failed.
TEST(ProtocolFiles, TheButtonAbortsATransferWhichThenFails) {
    Transfer t;
    t.peer_must_succeed = false;  // told to cancel, rz ends in failure
    WriteFile(t.src + "/big.bin", RandomBytes(400000, 6));
    SlowLine line;
    bool pressed = false;
    auto between = [&] {
        StatusBox* box = t.box.started_box;
        // between may be called before a box exists and again after the press, so both are checked
        // first.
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
    // Placed outside the source directory and left out of the names given to Run, so only the drop
    // can bring it into the batch.
    WriteFile(t.dir / "dropped.txt", "dropped while sending");
    SlowLine line;
    bool dropped = false;
    // The drag events keep just a pointer to this, so it must outlive them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(t.dir / "dropped.txt"))});
    auto between = [&] {
        StatusBox* box = t.box.started_box;
        // Waits until bytes of first.bin are moving, so that the drop falls inside a running send,
        // and lets it happen once.
        if (box == nullptr || dropped || t.box.file_bytes == 0) return;
        dropped = true;
        QWidget* window = winlib::WindowWidget(box->Window());
        EXPECT_EQ(window->windowTitle(), "Zmodem Send");
        // The enter event goes first, as in a real drag: the window decides there whether it takes
        // the files. sendEvent returns after handling, so events on the stack are fine.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    };
    EXPECT_EQ(t.Run("ZModem Send", true, false, {"rz", "-b"}, {"first.bin"}, line.module_side.master(),
                    line.peer_side.slave(), between),
              RequestCompleted);
    // The expectations inside between would pass unnoticed if the drop never took place; this
    // shows that it did.
    EXPECT_TRUE(dropped);
    EXPECT_EQ(ReadFile(t.dst + "/dropped.txt"), "dropped while sending");
    EXPECT_EQ(t.box.Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Done}));
}

// Takes a picture of the window in mid-transfer, then closes it by the button once the transfer
// has ended.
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
        // The size test picks out archive.zip with its 90000 bytes and passes over readme.txt with
        // 4000; the picture is taken once, past 45000 bytes, when the scale is more than half way.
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
    // A null picture means the moment was never caught; the checks after it would then have no
    // meaning.
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), shot.height());
    const char* keep = std::getenv("KALTRIX_SCREENSHOT");
    // The variable names a place to keep the picture; unset, it goes into the test's own
    // directory.
    std::string path = keep != nullptr ? keep : t.dir / "status.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
}

}  // namespace
