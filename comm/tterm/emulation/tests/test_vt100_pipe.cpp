// The emulations' event-driven write loop end to end: a test host serves
// "CommPipe", the terminal opens it and runs its own write thread; the host's
// stream arrives in pieces, the reports come back down the pipe, and the
// loop ends when the host leaves or the terminal is destroyed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "testsupport/returns_within.h"
#include "tterm/emulation/ansibbs_term.h"
#include "tterm/emulation/tests/pipe_host.h"
#include "tterm/emulation/tests/screen_fixture.h"
#include "tterm/emulation/vt100_term.h"

namespace {

using namespace std::chrono_literals;
using screen_fixture::Cursor;
using screen_fixture::Line;
using screen_fixture::Position;

const std::string ESC = "\x1b";

template <class Emulation>
class OverPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.Serving());
        ScreenSize size{24, 80};
        term_ = std::make_unique<Emulation>(2, size, size);
        ASSERT_EQ(term_->DataPipe()->Open(), 0u);
        ASSERT_TRUE(host_.Accept());
        term_->StartWriteThread();
    }
    void TearDown() override { term_.reset(); }

    // Waits until line `line` reads `text` (5 s at most), under the screen lock.
    bool ShowsLine(unsigned line, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            term_->ScreenMutex()->Request();
            bool shown = Line(*term_, line) == text;
            term_->ScreenMutex()->Release();
            if (shown || std::chrono::steady_clock::now() > deadline) return shown;
            std::this_thread::sleep_for(10ms);
        }
    }

    PipeHost host_;
    std::unique_ptr<Emulation> term_;
};

using EmuVt100OverPipe = OverPipe<VT100Term>;
using EmuBbsOverPipe = OverPipe<ASNIbbsTerm>;

TEST_F(EmuVt100OverPipe, PiecesOfTheStreamMakeOneScreen) {
    // A full line ends one read; the next read starts with an attribute and
    // a letter, which still wraps to the next line.
    ASSERT_TRUE(host_.Send(std::string(80, '=')));
    ASSERT_TRUE(host_.Send("\x1b[1mx\x1b[m\x1b"));
    ASSERT_TRUE(host_.Send("[3;5Hdone"));
    EXPECT_TRUE(ShowsLine(3, "    done"));
    EXPECT_TRUE(ShowsLine(1, std::string(80, '=')));
    EXPECT_TRUE(ShowsLine(2, "x"));
}

TEST_F(EmuVt100OverPipe, ReportsGoBackToTheHost) {
    ASSERT_TRUE(host_.Send("\x1b[5;20r\x1b[?6h\x1b[3;7H\x1b[6n"));
    EXPECT_EQ(host_.Receive(6), ESC + "[3;7R");  // relative to the origin
    ASSERT_TRUE(host_.Send("\x1b[c\x1bZ\x1b[5n"));
    EXPECT_EQ(host_.Receive(18), ESC + "[?1;2c" + ESC + "[?1;2c" + ESC + "[0n");
    ASSERT_TRUE(host_.Send("\x1b[x\x1b[1x"));
    EXPECT_EQ(host_.Receive(40), ESC + "[2;5;1;120;120;1;0x" + ESC + "[3;5;1;120;120;1;0x");
    ASSERT_TRUE(host_.Send("\x05"));
    EXPECT_EQ(host_.Receive(28), "Transmit answerback message.");
}

TEST_F(EmuVt100OverPipe, WhatTheHostSentBeforeLeavingIsShownThenTheLoopEnds) {
    ASSERT_TRUE(host_.Send("\r\n" + std::string(3000, 'a') + "\x1b[24;1H\x1b[2Kbye"));
    host_.Leave();
    EXPECT_TRUE(WaitUntilStopped(*term_));
    EXPECT_EQ(Line(*term_, 24), "bye");
}

TEST_F(EmuVt100OverPipe, AClosedOutputGateHoldsTheOutput) {
    ASSERT_TRUE(host_.Send("a"));
    ASSERT_TRUE(ShowsLine(1, "a"));
    term_->OutputGate()->Reset();  // the loop is asleep on the pipe by now
    ASSERT_TRUE(host_.Send("bc"));
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(ShowsLine(1, "a")) << "nothing is drawn while output is paused";
    term_->OutputGate()->Post();
    EXPECT_TRUE(ShowsLine(1, "abc"));
}

TEST_F(EmuVt100OverPipe, DestroyingAPausedTerminalEndsItsLoop) {
    term_->OutputGate()->Reset();
    ASSERT_TRUE(host_.Send("x"));
    EXPECT_TRUE(testsupport::ReturnsWithin(5s, [term = std::move(term_)]() mutable { term.reset(); }))
        << "the destructor returns although output is paused";
}

TEST_F(EmuVt100OverPipe, DestroyingAnIdleTerminalEndsItsLoop) {
    ASSERT_TRUE(host_.Send("x"));
    EXPECT_TRUE(ShowsLine(1, "x"));
    EXPECT_TRUE(testsupport::ReturnsWithin(5s, [term = std::move(term_)]() mutable { term.reset(); }))
        << "the destructor returns although no byte is coming";
}

TEST_F(EmuBbsOverPipe, PositionReportAndAnswerback) {
    ASSERT_TRUE(host_.Send("\x1b[2J\x1b[10;20Hhi\x1b[6n"));
    EXPECT_EQ(host_.Receive(8), ESC + "[10;22R");
    ASSERT_TRUE(host_.Send("\x05"));
    EXPECT_EQ(host_.Receive(28), "Transmit answerback message.");
    EXPECT_TRUE(ShowsLine(10, std::string(19, ' ') + "hi"));
}

}  // namespace
