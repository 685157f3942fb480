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

TEST_F(StatusCallback, AnOldFileThatCannotBeKeptIsSkippedNotOverwritten) {
    testsupport::TempDir dir;
    std::string name = dir / "A.TXT", size = "5";
    testsupport::WriteFile(name, "old");
    for (int i = 1; i <= 9; ++i) testsupport::WriteFile(dir / ("A.T-" + std::to_string(i)), "");
    for (int i = 10; i <= 99; ++i) testsupport::WriteFile(dir / ("A.T" + std::to_string(i)), "");
    box.settings.skip_duplicates = false;
    XferFileInfo file{name.data(), size.data()};
    EXPECT_EQ(Call(XferStatusReceiveFile, &file), XferAnswerSkip);
    EXPECT_EQ(testsupport::ReadFile(name), "old");
    EXPECT_STREQ(box.file_lines->text, "A.TXT : Skipped");
}

}  // namespace
