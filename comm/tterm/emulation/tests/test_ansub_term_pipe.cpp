// The stand-alone engine end to end: a test host serves "CommPipe" in a
// private pipe directory, a stand-alone ANSUBTerm connects to it and runs its
// own write thread; the host's stream splits sequences across reads, and the
// cursor-position report comes back down the pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "corelib/semaphore.h"
#include "testsupport/returns_within.h"
#include "tterm/emulation/ansub_term.h"
#include "tterm/emulation/tests/pipe_host.h"
#include "tterm/emulation/tests/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using screen_fixture::Attribute;
using screen_fixture::Cursor;
using screen_fixture::Line;
using screen_fixture::Position;

// Drives a terminal against a host in the same process, over a real pipe. SetUp keeps a strict
// order: the host serves the pipe, the terminal connects while it is constructed, and only then
// does the host accept. The tests start the write thread themselves, send bytes and wait for
// something they can observe, such as a reply, a silence or the end of the loop. Cells are read
// under the screen mutex, since the write thread changes the same model.
class StandAloneEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.Serving());
        ScreenSize size{24, 80};
        term_ = std::make_unique<screen_fixture::ModelTerminal<ANSUBTerm>>(size, size, 0, 1);
        ASSERT_EQ(term_->DataPipe()->rc, 0u) << "the terminal opens CommPipe";
        ASSERT_TRUE(host_.Accept());
    }
    void TearDown() override { term_.reset(); }

    PipeHost host_;
    std::unique_ptr<screen_fixture::ModelTerminal<ANSUBTerm>> term_;
};

TEST_F(StandAloneEngine, SplitStreamReachesTheModelAndThePositionIsReported) {
    term_->SetAnsubEmulationMode(100);
    term_->StartWriteThread();
    const std::string ESC = "\x1b";
    ASSERT_TRUE(host_.Send(ESC + "[6n"));
    EXPECT_EQ(host_.Receive(6), ESC + "[1;1R") << "top line, column 1";
    for (const char* piece :
         {"Hello\x1b", "[3;4H", "\x1b[1;3", "1;44mRed", "\x1b[", "0m done\r\n", "\x1b[6n"})
        ASSERT_TRUE(host_.Send(piece));
    EXPECT_EQ(host_.Receive(6), ESC + "[4;1R");

    term_->ScreenMutex()->Request();
    EXPECT_EQ(Line(*term_, 1), "Hello");
    EXPECT_EQ(Line(*term_, 3), "   Red done");
    // Parameters 1;31;44 arrive in two pieces: red is 4, blue background 0x10 and bold 0x08,
    // together 0x1C. Column 7 is the blank after the reset.
    EXPECT_EQ(Attribute(*term_, 3, 4), 0x1Cu);
    EXPECT_EQ(Attribute(*term_, 3, 6), 0x1Cu);
    EXPECT_EQ(Attribute(*term_, 3, 7), 0x07u);
    EXPECT_EQ(Cursor(*term_), (Position{4, 1}));
    term_->ScreenMutex()->Release();
}

TEST_F(StandAloneEngine, ModeZeroDoesNotReportThePosition) {
    term_->StartWriteThread();
    ASSERT_TRUE(host_.Send("\x1b[6nok"));
    // The wait also gives the write thread time to take in "ok", which is read next.
    EXPECT_EQ(host_.Receive(1, 300ms), "");
    term_->ScreenMutex()->Request();
    EXPECT_EQ(Line(*term_, 1), "ok");
    term_->ScreenMutex()->Release();
}

TEST_F(StandAloneEngine, TheLoopEndsWhenTheHostGoesAway) {
    term_->StartWriteThread();
    host_.Send("x");
    host_.Leave();
    EXPECT_TRUE(WaitUntilStopped(*term_)) << "a lost pipe stops the terminal";
}

TEST_F(StandAloneEngine, DestroyingTheTerminalEndsItsLoop) {
    term_->StartWriteThread();
    host_.Send("x");
    // Moving the pointer into the lambda makes the destructor run under the time limit and leaves
    // TearDown an empty pointer to reset.
    EXPECT_TRUE(testsupport::ReturnsWithin(5s, [term = std::move(term_)]() mutable { term.reset(); }))
        << "the destructor ends the blocked read";
}

}  // namespace
