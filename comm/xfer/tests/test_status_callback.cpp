// The kit's callback of the internal module on a box of its own: what it
// answers and what it leaves in the box for the codes a transfer rarely meets.
#include "offscreen_app.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "xfer/xferint/transfer_box.h"
#include "xfer/xferint/xfer_status_callback.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StatusCallback : public ::testing::Test {
protected:
    // The box's window needs the application first.
    StatusCallback() : application_(winlib::testing::TestApplication()) { params.user_data = &box; }
    int Call(int code, void* info = nullptr) { return XferStatusCallback(code, info, &params); }
    std::string Messages() {
        std::string all;
        for (MessageElement* m = box.messages; m != nullptr; m = m->next) all += std::string(m->text) + "|";
        return all;
    }
    winlib::Application& application_;
    TransferBox box;
    XferParams params{};
};

TEST_F(StatusCallback, AnUnknownCodeIsReportedOnceAndTheTransferGoesOn) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Call(999), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "UnKnown Error 999\n");
    EXPECT_EQ(box.messages, nullptr);
}

TEST_F(StatusCallback, AbortPollsFollowTheButtonAndTheUserAbortIsCountedOnce) {
    EXPECT_EQ(Call(XferStatusAbortPoll), 0);
    box.abort_requested = true;
    EXPECT_EQ(Call(XferStatusAbortPoll), 1);
    EXPECT_EQ(Call(XferStatusUserAbort), 1);
    EXPECT_EQ(Call(XferStatusUserAbort), 1);
    EXPECT_EQ(Messages(), "User Abort|");
    EXPECT_EQ(box.errors.load(), 1u);
}

TEST_F(StatusCallback, ErrorsAreCountedAndLosingAReceivedFileFailsIt) {
    box.engine = Engine::ZmodemReceive;
    std::string name = "/in/x", size = "10";
    XferFileInfo file{name.data(), size.data()};
    Call(XferStatusReceiveFile, &file);
    EXPECT_EQ(Call(XferStatusCrcError), 0);
    EXPECT_EQ(Call(XferStatusWriteError), 0);
    Call(XferStatusSucceeded);
    EXPECT_EQ(Messages(), "Starting x|CRC Error|File Write Error|");
    ASSERT_NE(box.file_lines, nullptr);
    EXPECT_STREQ(box.file_lines->text, "x : Failed 2 Errors");
}

// The error count the host's status box shows.
struct ErrorsSeen : StatusObserver {
    void TransferStarted(StatusBox&) override {}
    void FileStarted(const char*, const char*, uint32_t) override {}
    void Progress(const TransferProgress& progress) override { errors = progress.errors; }
    void FileLine(const char*, FileOutcome) override {}
    void MessageLine(const char*) override {}
    void TransferEnded(int) override {}
    uint32_t errors = 0;
};

TEST_F(StatusCallback, EveryErrorReachesTheObserverAsItIsCounted) {
    ErrorsSeen observer;
    SetThreadStatusObserver(&observer);
    TransferBox observed;
    SetThreadStatusObserver(nullptr);
    params.user_data = &observed;
    observed.engine = Engine::ZmodemReceive;
    std::string name = "/in/x", size = "10";
    XferFileInfo file{name.data(), size.data()};
    Call(XferStatusReceiveFile, &file);
    Call(XferStatusCrcError);
    EXPECT_EQ(observer.errors, 1u);
    Call(XferStatusWriteError);  // no more bytes come after it
    EXPECT_EQ(observer.errors, 2u);
    Call(XferStatusUserAbort);
    EXPECT_EQ(observer.errors, 3u);
}

// A file that is there already is never to be changed: Zmodem with "ZMRes"
// may continue it (the kit does so only with a part it left itself),
// "SkipDup" skips the new one or has it received under a fresh name.
TEST_F(StatusCallback, TheAnswerForAFileThatIsThereNeverReplacesIt) {
    testsupport::TempDir dir;
    std::string name = dir / "A.TXT", size = "5";
    testsupport::WriteFile(name, "old");
    XferFileInfo there{name.data(), size.data()};
    box.engine = Engine::ZmodemReceive;
    box.zmodem = true;
    EXPECT_EQ(Call(XferStatusReceiveFile, &there), XferAnswerResume);
    box.settings.zmodem_resume = false;
    box.settings.skip_duplicates = false;
    EXPECT_EQ(Call(XferStatusReceiveFile, &there), XferAnswerRename);
    box.settings.skip_duplicates = true;
    EXPECT_EQ(Call(XferStatusReceiveFile, &there), XferAnswerSkip);
    FileElement* last = box.file_lines;
    while (last != nullptr && last->next != nullptr) last = last->next;
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text, "A.TXT : Skipped");
    EXPECT_EQ(testsupport::ReadFile(name), "old");
}

TEST_F(StatusCallback, AFreshNameAndAnErrorsDetailAreShown) {
    box.engine = Engine::ZmodemReceive;
    std::string name = "/in/x", size = "10", fresh = "/in/x.1";
    XferFileInfo file{name.data(), size.data()};
    Call(XferStatusReceiveFile, &file);
    EXPECT_EQ(Call(XferStatusReceivedAs, fresh.data()), 0);
    std::string detail = "the sender went on past the 10 bytes it announced: stopped";
    Call(XferStatusBlockMismatch, detail.data());
    EXPECT_EQ(Messages(), "Starting x|Received as x.1|Block Missmatch: " + detail + "|");
    Call(XferStatusSucceeded);
    ASSERT_NE(box.file_lines, nullptr);
    EXPECT_STREQ(box.file_lines->text, "x.1 : Failed 1 Errors");
}

}  // namespace
