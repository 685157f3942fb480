// The transfer status window offscreen: its arithmetic, the result line of
// each file, the button and auto close around the owner's message loop,
// dropped files, the new-name rule, and what an observer is told.
#include "offscreen_app.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "xfer/xferstat/file_names.h"
#include "xfer/xferstat/status_box.h"
#include "xfer/xferstat/transfer_rate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace winlib;
using winlib::testing::Drain;
using winlib::testing::RunUntil;
using winlib::testing::TestApplication;

namespace {

// A box whose worker runs a function supplied by the test. The worker starts only when Start is
// called, as OwnerLoop does; the other tests call the box's methods straight from their own
// thread.
class TestBox : public StatusBox {
public:
    TestBox() : StatusBox(OwnedWorker(new MemberThread<TestBox>(this, &TestBox::Work)), kStatusDialog, 0) {}
    // Joined here rather than left to the base class: work and dropped are destroyed before the
    // base destructor runs, and the worker may still be using them.
    ~TestBox() override { worker->Join(); }
    // The path arrives as an array this override owns, so it is copied and then released with
    // delete[].
    void AddDroppedFile(char* path) override {
        dropped.emplace_back(path);
        delete[] path;
    }
    // May be left empty; the transfer then ends at once.
    std::function<void(TestBox&)> work;
    std::vector<std::string> dropped;

private:
    // Runs on the worker thread. The end is posted after the work has returned, so that the window
    // learns of it last.
    void Work() {
        if (work) work(*this);
        PostTransferDone();
    }
};

std::string FieldText(const StatusBox& box, unsigned long id) {
    return QueryWindowText(WindowFromId(box.Window(), id));
}

// An id that is not a list widget yields no lines instead of a crash.
std::vector<std::string> ListLines(const StatusBox& box, unsigned long id) {
    auto* list = qobject_cast<QListWidget*>(WindowWidget(WindowFromId(box.Window(), id)));
    std::vector<std::string> lines;
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

class StatusBoxTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { TestApplication(); }
};

// Checks the plain functions behind the display, mostly at the edges where a 32-bit product would
// overflow or a divisor is zero.
TEST_F(StatusBoxTest, RateTimeLeftAndScaleArithmetic) {
    struct RateCase {
        uint32_t bytes, elapsed_ms, cps;
    };
    const RateCase rates[] = {
        {1000, 1000, 1000},          {1, 3, 333},
        {4294966, 2000, 2147483},     // the last count whose product fits in 32 bits
        {4294967, 2500, 1717986},     // beyond: still exact, not by whole seconds
        {50000000, 1900, 26315789},   // 50 MB in 1.9 s
        {10000000, 500, 20000000},    // under a second: a 64-bit product
        {4000000000u, 1, UINT32_MAX}  // beyond 32 bits: the largest rate
    };
    // The rate is bytes * 1000 / milliseconds, rounded down: 1 byte in 3 ms gives 333, and
    // 50000000 bytes in 1900 ms give 26315789.
    for (const RateCase& c : rates)
        EXPECT_EQ(RateOf(c.bytes, c.elapsed_ms), c.cps) << c.bytes << "/" << c.elapsed_ms;

    // 10000 - 2500 = 7500 bytes remain, which take 15 seconds at 500 a second. A rate of 0 gives 0
    // and is not divided by.
    EXPECT_EQ(SecondsLeft(10000, 2500, 500), 15u);
    EXPECT_EQ(SecondsLeft(10000, 2500, 0), 0u);
    EXPECT_EQ(SecondsLeft(100, 200, 10), 0u);  // past the announced size
    // The arm stands at span * bytes / size, 300 * 50 / 200 = 75, and stops at the span when more
    // bytes arrive than were announced.
    EXPECT_EQ(ArmPosition(300, 50, 200), 75);
    EXPECT_EQ(ArmPosition(300, 4000000000u, 4000000000u), 300);  // a 64-bit product
    EXPECT_EQ(ArmPosition(300, 500, 200), 300);
}

TEST_F(StatusBoxTest, ThePercentageStandsBeforeTransferred) {
    TestBox box;
    box.SetStartFileFileInfo("a.zip", "1000");
    // The fields change through queued messages, so Drain has to deliver them before any text is
    // read.
    Drain();
    // Before the first progress there is no number, just the words that follow it.
    EXPECT_EQ(FieldText(box, kPercentText), " % Transferred");
    // 420 of 1000 bytes is 42 percent.
    box.SetXferSize(420);
    Drain();
    EXPECT_EQ(FieldText(box, kPercentText), "42 % Transferred");
    EXPECT_EQ(FieldText(box, kBytesField), "420");
}

// Takes four files through the ways one can end: complete, skipped, marked as failed, and empty
// but successful.
TEST_F(StatusBoxTest, EachFileGetsOneResultLineWhenTheNextStartsOrTheTransferEnds) {
    TestBox box;
    // The first number of the text is the size and the rest is not shown; the directory is cut
    // from the name.
    box.SetStartFileFileInfo("/in/a.zip", "12345 14723 100644");
    EXPECT_EQ(box.file_lines, nullptr);  // the first start logs nothing
    EXPECT_EQ(box.file_size.load(), 12345u);
    EXPECT_STREQ(box.size_text, "12345");
    EXPECT_STREQ(box.current_name, "a.zip");
    Drain();
    EXPECT_EQ(FieldText(box, kFileNameField), "a.zip");
    EXPECT_EQ(FieldText(box, kFileSizeField), "12345");
    EXPECT_EQ(FieldText(box, kTimeLeftField), "??");

    // Reaching the announced size is what makes a.zip a success when b.txt starts, since nothing
    // else says how it ended.
    box.SetXferSize(12345);
    // Belongs to a.zip alone: its line says 2 Errors, while the lines of c and d say 0.
    box.errors = 2;
    box.SetStartFileFileInfo("/in/b.txt", "10");
    box.DoSkippedXfer();
    box.SetStartFileFileInfo("c", "3");
    box.IncrementSize(3);
    // All 3 of 3 bytes have arrived, so without the mark the file would pass as complete; the mark
    // outweighs the count.
    box.MarkCurrentFileFailed();
    box.SetStartFileFileInfo("d", "0");
    box.DoSuccesXfer();
    box.DoSuccesXfer();  // once per file
    Drain();
    std::vector<std::string> lines = ListLines(box, kFileLinesList);
    // Guards the indexing below; a second line for d would make it five.
    ASSERT_EQ(lines.size(), 4u);
    // Only the start is compared, because the time and rate differ from run to run.
    EXPECT_EQ(lines[0].rfind("a.zip : 12345 bytes in ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" CPS. 2 Errors"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "b.txt : Skipped");
    EXPECT_EQ(lines[2], "c : Failed 0 Errors");
    EXPECT_EQ(lines[3].rfind("d : 0 bytes in 0.000 sec. = 0 CPS. 0 Errors", 0), 0u) << lines[3];
    // file_lines heads a linked list with the oldest line first: this is a.zip's, and the next,
    // for the skipped b.txt, has no rate.
    EXPECT_GT(box.file_lines->value, 0u);  // a success line keeps its rate
    EXPECT_EQ(box.file_lines->next->value, 0u);
    EXPECT_EQ(ListLines(box, kMessagesList),
              (std::vector<std::string>{"Starting a.zip", "Starting b.txt", "Starting c", "Starting d"}));
}

TEST_F(StatusBoxTest, TheWindowsListsKeepTheNewestLinesOnly) {
    TestBox box;
    for (long i = 0; i < StatusBox::LinesShown + 50; ++i)
        box.PushToMessageList(DupStr(("CRC Error " + std::to_string(i)).c_str()));
    Drain();
    std::vector<std::string> lines = ListLines(box, kMessagesList);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(StatusBox::LinesShown));
    // With 50 lines more than fit, numbers 0 to 49 are dropped and 50 becomes the first.
    EXPECT_EQ(lines.front(), "CRC Error 50");
    EXPECT_EQ(lines.back(), "CRC Error " + std::to_string(StatusBox::LinesShown + 49));
}

TEST_F(StatusBoxTest, AFileEndingShortOfItsSizeWasSkippedByThePeer) {
    TestBox box;
    box.SetStartFileFileInfo("/out/big", "5000");
    // 1000 of 5000 bytes and no word of failure: the start of the next file then settles this one
    // as skipped. The next file has no line yet, as it is still under way.
    box.SetXferSize(1000);
    box.SetStartFileFileInfo("/out/next", "10");
    Drain();
    EXPECT_EQ(ListLines(box, kFileLinesList), (std::vector<std::string>{"big : Skipped"}));
}

// No file was ever started, so the result line carries no name, size or rate.
TEST_F(StatusBoxTest, WithoutAFileTheEndIsPlainSuccessOrFailure) {
    TestBox ok, failed;
    ok.DoSuccesXfer();
    failed.DoFailedXfer();
    Drain();
    EXPECT_EQ(ListLines(ok, kFileLinesList), (std::vector<std::string>{"Success"}));
    EXPECT_EQ(ListLines(failed, kFileLinesList), (std::vector<std::string>{"Failed"}));
}

TEST_F(StatusBoxTest, ProgressShowsRateBytesTimeLeftAndTheScale) {
    TestBox box;
    box.SetStartFileFileInfo("f", "0");
    box.IncrementSize(700);
    Drain();
    EXPECT_EQ(FieldText(box, kTimeLeftField), "??");  // size unknown: kept

    box.SetStartFileFileInfo("g", "10000");
    // Moving the start back gives a known elapsed time without waiting: 2500 bytes in ten seconds
    // is 250 a second, and the 7500 left take 30 seconds, shown as "0:30".
    box.file_start_ms = MillisecondCounter() - 10000;  // ten seconds in
    box.IncrementSize(2500);
    Drain();
    EXPECT_EQ(box.cps.load(), 250u);
    EXPECT_EQ(FieldText(box, kCpsField), "250");
    EXPECT_EQ(FieldText(box, kBytesField), "2500");
    EXPECT_EQ(FieldText(box, kTimeLeftField), "0:30");
    // With a span of 0 the quarter expected next would be 0 and prove nothing.
    ASSERT_GT(box.slider_span, 0u);
    EXPECT_EQ(SendMsg(box.slider, SLM_QUERYSLIDERINFO, MakeParam(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE)),
              static_cast<MRESULT>(box.slider_span / 4));
    // Counts over both files, 700 + 2500, while the bytes field starts again with each one.
    EXPECT_EQ(box.total_bytes.load(), 3200u);
}

// A box made and run the way a module runs it: on a thread of its own that
// waits in its queue while the window lives on the GUI thread.
class OwnerLoop {
public:
    // The thread makes its queue first and the box after it, so the box is also destroyed before
    // the queue. The pointer is published before the worker starts, and the constructor returns as
    // soon as it is seen.
    OwnerLoop(bool auto_close, std::function<void(TestBox&)> work) {
        thread_ = std::thread([this, auto_close, work] {
            {
                MessageQueue queue;
                auto made = std::make_unique<TestBox>();
                made->auto_close = auto_close;
                made->work = work;
                box = made.get();
                made->worker->Start();
                queue.Run();
                // Reported while the box still exists: the thread then waits for release, so a
                // test may go on using the box after its loop has ended.
                ended = true;
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Set outside the inner block, hence after the box and the queue have been destroyed.
            gone = true;
        });
        // Delivers messages while it waits, because the window is made on this thread on behalf of
        // the other.
        RunUntil([this] { return box.load() != nullptr; });
    }
    // The box is destroyed on its thread while this one delivers messages.
    ~OwnerLoop() {
        // The order matters: release lets the box go, RunUntil serves its window until it is gone,
        // and only then is join called. Joining first would block this thread while the other
        // needs its messages delivered.
        release = true;
        RunUntil([this] { return gone.load(); });
        thread_.join();
    }
    // These four are written on one thread and read on the other, so they are atomic.
    std::atomic<TestBox*> box{nullptr};
    std::atomic<bool> ended{false};
    std::atomic<bool> release{false};
    std::atomic<bool> gone{false};

private:
    std::thread thread_;
};

// With an empty work function the transfer ends at once, and the loop must return without any
// press.
TEST_F(StatusBoxTest, AutoCloseEndsTheLoopWhenTheTransferEnds) {
    OwnerLoop owner(true, {});
    EXPECT_TRUE(RunUntil([&] { return owner.ended.load(); }));
}

TEST_F(StatusBoxTest, AbortOnlyFlagsTheTransferAndTheButtonClosesOnceItHasEnded) {
    std::atomic<bool> let_end{false};
    OwnerLoop owner(false, [&](TestBox& box) {
        while (!let_end && !box.abort_requested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Valid until owner is destroyed, also after the loop has ended.
    TestBox& box = *owner.box;
    auto* button = qobject_cast<QPushButton*>(WindowWidget(WindowFromId(box.Window(), kAbortButton)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "ABORT");
    button->click();
    EXPECT_TRUE(RunUntil([&] { return box.abort_requested.load(); }));
    EXPECT_TRUE(RunUntil([&] { return button->text() == "Close"; }));  // the worker saw the flag and ended
    // The transfer is over but auto close is off, so the loop keeps running until the second
    // click.
    EXPECT_FALSE(owner.ended);
    button->click();
    EXPECT_TRUE(RunUntil([&] { return owner.ended.load(); }));
}

TEST_F(StatusBoxTest, MakeNewNameFindsTheFirstFreeSuffix) {
    testsupport::TempDir dir;
    // The result is an array the caller owns, hence the unique_ptr around each call.
    std::string a = dir / "A.TXT";
    EXPECT_EQ(std::unique_ptr<char[]>(MakeNewName(a.c_str())).get(), a);  // free: an equal copy
    testsupport::WriteFile(a, "old");
    testsupport::WriteFile(dir / "A.T-1", "older");
    // The suffix takes the place of the last two characters, so the length stays the same: A.TXT
    // becomes A.T-1, and as that is taken, A.T-2.
    EXPECT_EQ(std::string(std::unique_ptr<char[]>(MakeNewName(a.c_str())).get()), dir / "A.T-2");
    for (int i = 2; i <= 9; ++i) testsupport::WriteFile(dir / ("A.T-" + std::to_string(i)), "");
    // From ten on the two digits fill both places and the dash goes: A.T10.
    EXPECT_EQ(std::string(std::unique_ptr<char[]>(MakeNewName(a.c_str())).get()), dir / "A.T10");
    for (int i = 10; i <= 99; ++i) testsupport::WriteFile(dir / ("A.T" + std::to_string(i)), "");
    // With 1 to 99 used up there is no name to offer, and callers must be ready for null.
    EXPECT_EQ(MakeNewName(a.c_str()), nullptr);  // every candidate taken

    // A one-letter name grows: the suffix never reaches into the directory.
    testsupport::WriteFile(dir / "B", "");
    EXPECT_EQ(std::string(std::unique_ptr<char[]>(MakeNewName((dir / "B").c_str())).get()), dir / "B-1");
}

// Asking for the length has a side effect: a file that is missing is created empty.
TEST_F(StatusBoxTest, LengthOfAMissingFileMakesItEmpty) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "f", "12345");
    EXPECT_EQ(Length((dir / "f").c_str()), 5u);
    EXPECT_EQ(Length((dir / "new").c_str()), 0u);
    // Checked after the call above, which made the file.
    EXPECT_TRUE(FileExists((dir / "new").c_str()));
    // Neither found nor creatable, since its directory is missing; the answer is 0 as well, so 0
    // alone does not show that a file exists.
    EXPECT_EQ(Length((dir / "no/such/dir").c_str()), 0u);
}

TEST_F(StatusBoxTest, DroppedFilesReachTheOwnerOnlyWhileItAcceptsThem) {
    TestBox box;
    QWidget* window = WindowWidget(box.Window());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/in/a.zip"), QUrl::fromLocalFile("/tmp/in/b c.txt"),
                   QUrl::fromLocalFile("/tmp/other/c")});
    // accept_drops has not been set yet, so the window turns the drag away at the enter event.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    box.accept_drops = true;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // One call per file, in the order of the URLs, as plain paths with the blank in "b c.txt"
    // intact.
    EXPECT_EQ(box.dropped, (std::vector<std::string>{"/tmp/in/a.zip", "/tmp/in/b c.txt", "/tmp/other/c"}));
}

// Writes each callback down as a line of text, so that one comparison checks both content and
// order.
struct Recorded : StatusObserver {
    void TransferStarted(StatusBox&) override { events.push_back("started"); }
    void FileStarted(const char* name, const char* size_text, uint32_t size) override {
        events.push_back(std::string("file ") + name + " " + size_text + " " + std::to_string(size));
    }
    void Progress(const TransferProgress& p) override {
        events.push_back("progress " + std::to_string(p.file_bytes) + "/" + std::to_string(p.file_size) +
                         " left " + std::to_string(p.seconds_left) + " errors " + std::to_string(p.errors));
    }
    void FileLine(const char* text, FileOutcome outcome) override {
        // Just the skipped outcome is marked; other outcomes would look the same here.
        events.push_back(std::string("line ") + text + (outcome == FileOutcome::Skipped ? " (skipped)" : ""));
    }
    void MessageLine(const char* text) override { events.push_back(std::string("message ") + text); }
    void TransferEnded(int result) override { events.push_back("ended " + std::to_string(result)); }
    std::vector<std::string> events;
};

TEST_F(StatusBoxTest, AnObserverRegisteredForTheThreadIsToldWhatTheBoxShows) {
    Recorded observer;
    // Has to be set before the box is made, as the box picks up its observer on construction.
    SetThreadStatusObserver(&observer);
    {
        TestBox box;
        // Clearing the registration does not cut off the existing box, which goes on reporting to
        // its observer.
        SetThreadStatusObserver(nullptr);
        // A size of 0 means unknown, so the time left is told as -1 in the progress events.
        box.SetStartFileFileInfo("/in/x", "0 1 2");
        box.IncrementSize(5);
        box.CountError();
        box.DoSkippedXfer();
        // Handed on unchanged when the transfer ends, as "ended 7".
        box.result = 7;
        box.PostTransferDone();
        Drain();
    }
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"started", "file x 0 0", "message Starting x",
                                        "progress 5/0 left -1 errors 0", "progress 5/0 left -1 errors 1",
                                        "line x : Skipped (skipped)", "ended 7"}));
    TestBox unobserved;  // the registration has ended
    unobserved.SetStartFileFileInfo("y", "1");
    // Still the seven events listed above: a box made after the clearing reports nothing.
    EXPECT_EQ(observer.events.size(), 7u);
}

}  // namespace
