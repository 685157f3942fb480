// The stand-alone engine end to end: a test host serves "CommPipe" in a
// private pipe directory, a stand-alone ANSUBTerm connects to it and runs its
// own write thread; the host's stream splits sequences across reads, and the
// cursor-position report comes back down the pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "tterm/ansubterm.h"
#include "tterm/tests/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using screen_fixture::Attribute;
using screen_fixture::Cursor;
using screen_fixture::Line;
using screen_fixture::Position;

char pipeName[] = "CommPipe";

class StandAloneEngine : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kaltrix-emuansi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        setenv("KALTRIX_PIPE_DIR", pattern, 1);
        host_ = std::make_unique<NamedPipe>(pipeName, 1, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
        ASSERT_EQ(host_->rc, 0u);
        ScreenSize size{24, 80};
        term_ = std::make_unique<ANSUBTerm>(1, size, size);
        ASSERT_EQ(term_->dataPipe->rc, 0u) << "the terminal opens CommPipe";
        ASSERT_EQ(host_->Connect(), 0u);
    }

    void TearDown() override {
        term_.reset();
        host_.reset();
        std::filesystem::remove_all(directory_);
    }

    void Send(const std::string& bytes) {
        std::string copy = bytes;
        ASSERT_EQ(host_->WriteBuf(copy.data(), copy.size()), 0u);
        std::this_thread::sleep_for(40ms);  // lets the terminal read each piece on its own
    }

    // What the terminal sent back, waiting until `count` bytes arrived or 5 s passed.
    std::string Receive(std::size_t count) {
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (answer.size() < count && std::chrono::steady_clock::now() < deadline) {
            const unsigned long waiting = host_->GetCharWaitRead();
            if (waiting == 0) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            char buffer[64];
            host_->ReadBuf(buffer, std::min<unsigned long>(waiting, sizeof buffer));
            answer.append(buffer, host_->bytesRead);
        }
        return answer;
    }

    bool WaitUntilStopped() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (term_->running && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        return !term_->running;
    }

    std::filesystem::path directory_;
    std::unique_ptr<NamedPipe> host_;
    std::unique_ptr<ANSUBTerm> term_;
};

TEST_F(StandAloneEngine, SplitStreamReachesTheModelAndThePositionIsReported) {
    term_->SetAnsubEmulationMode(100);
    term_->StartWriteThread();
    const std::string ESC = "\x1b";
    Send("Hello" + ESC);
    Send("[3;4H");
    Send(ESC + "[1;3");
    Send("1;44mRed");
    Send(ESC + "[");
    Send("0m done\r\n");
    Send(ESC + "[6n");
    EXPECT_EQ(Receive(6), ESC + "[4;1R");

    term_->screenMutex->Request();
    EXPECT_EQ(Line(*term_, 1), "Hello");
    EXPECT_EQ(Line(*term_, 3), "   Red done");
    EXPECT_EQ(Attribute(*term_, 3, 4), 0x1Cu);
    EXPECT_EQ(Attribute(*term_, 3, 6), 0x1Cu);
    EXPECT_EQ(Attribute(*term_, 3, 7), 0x07u);
    EXPECT_EQ(Cursor(*term_), (Position{4, 1}));
    term_->screenMutex->Release();
}

TEST_F(StandAloneEngine, TheLoopEndsWhenTheHostGoesAway) {
    term_->StartWriteThread();
    Send("x");
    host_.reset();
    EXPECT_TRUE(WaitUntilStopped()) << "a lost pipe stops the terminal";
}

TEST_F(StandAloneEngine, DestroyingTheTerminalEndsItsLoop) {
    term_->StartWriteThread();
    Send("x");
    term_.reset();  // must return: the destructor ends the blocked read
    SUCCEED();
}

}  // namespace
