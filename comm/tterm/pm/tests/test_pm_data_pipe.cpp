// The terminal window reading its data pipe offscreen: a test host serves
// "CommPipe", the window reads it on the GUI thread as bytes arrive; the
// stream's pieces make one screen, the answers go back, what the host sent
// before leaving shows and the terminal stops, scroll-back holds the output
// until it ends, and the jump limit holds it until the window has painted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "offscreen_app.h"
#include "tterm/emulation/tests/pipe_host.h"
#include "tterm/emulation/vt100_term.h"
#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "testsupport/temp_dir.h"

namespace {

using winlib::testing::Drain;
using winlib::testing::RunUntil;

const std::string ESC = "\x1b";

class PipeWindow : public PMTerm {
public:
    PipeWindow(ScreenSize size, const std::string& profile)
        : PMTerm("testterm", &bar, size, size, "testterm", nullptr, "vt100", profile.c_str(), 0),
          emulation(*this, 2) {
        SetNormalColours(emulation.normalForeground, emulation.normalBackground);
        ClearScreen();
        MoveCursor(Total().row - 1, 0);
    }
    ~PipeWindow() override { StopTerminal(); }
    const char* GetFrontEndName() override { return "test"; }

private:
    StatusBar* bar;
    VT100Term emulation;
};

class PMDataPipe : public ::testing::Test {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        ASSERT_TRUE(host_.Serving());
        window_ = std::make_unique<PipeWindow>(ScreenSize{24, 80}, (dir_ / "comm.ini").string());
        ASSERT_TRUE(window_->StartTerminal());
        ASSERT_TRUE(host_.Accept());
    }
    void TearDown() override {
        window_.reset();
        Drain();
    }
    // Screen line `line` (1 = top) without its trailing blanks.
    std::string Line(unsigned line) const {
        const Character* row = window_->Row(window_->Total().row - line);
        std::string text;
        for (unsigned c = 0; c < window_->Total().column; ++c) text += row[c].character;
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    bool Shows(unsigned line, const std::string& text) {
        return RunUntil([&] { return Line(line) == text; });
    }
    // What the window sent back, once `count` bytes came (5 s at most).
    std::string Answer(std::size_t count) {
        std::string answer;
        RunUntil([&] {
            answer += host_.Receive(count - answer.size(), std::chrono::milliseconds(1));
            return answer.size() >= count;
        });
        return answer;
    }
    // "1\r\n" ... "n\r\n" from `first` on.
    static std::string NumberedLines(unsigned first, unsigned last) {
        std::string lines;
        for (unsigned n = first; n <= last; ++n) lines += std::to_string(n) + "\r\n";
        return lines;
    }

    PipeHost host_;
    testsupport::TempDir dir_{"termpm-pipe"};
    std::unique_ptr<PipeWindow> window_;
};

TEST_F(PMDataPipe, ThePiecesOfTheStreamMakeOneScreenAndTheAnswersGoBack) {
    window_->ShowWindow();
    // A full line ends one read; the next starts with an attribute and a
    // letter, which still wraps, and a sequence cut between two reads.
    ASSERT_TRUE(host_.Send(std::string(80, '=')));
    ASSERT_TRUE(host_.Send("\x1b[1mx\x1b[m\x1b"));
    ASSERT_TRUE(host_.Send("[3;5Hdone"));
    EXPECT_TRUE(Shows(3, "    done"));
    EXPECT_EQ(Line(1), std::string(80, '='));
    EXPECT_EQ(Line(2), "x");
    ASSERT_TRUE(host_.Send("\x1b[5;20r\x1b[?6h\x1b[3;7H\x1b[6n\x05"));
    EXPECT_EQ(Answer(6 + 28), ESC + "[3;7R" + "Transmit answerback message.");
}

TEST_F(PMDataPipe, WhatTheHostSentBeforeLeavingShowsThenTheTerminalStops) {
    window_->ShowWindow();
    // More than a block, sent while the window reads.
    std::thread sender([this] {
        host_.Send(NumberedLines(1, 30000) + "bye");
        host_.Leave();
    });
    const bool stopped = RunUntil([&] { return !window_->Running(); }, 30000);
    sender.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Line(24), "bye");
    EXPECT_EQ(Line(23), "30000");
    EXPECT_EQ(Line(1), "29978");
}

TEST_F(PMDataPipe, ScrollBackHoldsTheOutputUntilItEnds) {
    window_->ShowWindow();
    ASSERT_TRUE(host_.Send(NumberedLines(1, 39) + "40"));
    ASSERT_TRUE(Shows(24, "40"));
    window_->Command(JumpStartCommand);
    const std::string page = Line(24);
    ASSERT_NE(page, "40") << "a history page shows";
    ASSERT_TRUE(host_.Send("\r\nmore"));
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(Line(24), page) << "the history page stays while output is held";
    window_->Command(JumpEndCommand);
    EXPECT_TRUE(Shows(24, "more"));
    EXPECT_EQ(Line(23), "40");
    EXPECT_EQ(Line(1), "18");
}

TEST_F(PMDataPipe, TheJumpLimitHoldsTheOutputUntilTheWindowHasPainted) {
    // Not shown: only Render() paints, and nothing else lets the output on
    // before the longest wait for a repaint.
    window_->View()->resize(window_->View()->SizeFor(24, 80));
    ASSERT_TRUE(host_.Send(NumberedLines(1, 24)));
    ASSERT_TRUE(Shows(23, "24"));
    window_->View()->Render();
    window_->jumpLimit = 2;
    ASSERT_TRUE(host_.Send(NumberedLines(25, 60)));
    ASSERT_TRUE(RunUntil([&] { return Line(23) != "24"; }));
    const std::string held = Line(23);
    EXPECT_LT(std::stoi(held), 40) << "the rest waits for a repaint";
    window_->View()->Render();
    EXPECT_TRUE(RunUntil([&] { return Line(23) != held; })) << "a repaint lets the next lines on";
    EXPECT_TRUE(RunUntil([&] {
        window_->View()->Render();
        return Line(23) == "60";
    }));
    // Whatever the limit held goes when the window does.
    ASSERT_TRUE(host_.Send(NumberedLines(61, 100)));
    ASSERT_TRUE(RunUntil([&] { return Line(23) != "60"; }));
}

}  // namespace
