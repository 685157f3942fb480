// termbase's host output: SendToHost, the answers and the key object's Write
// reach the host through the data pipe, and none of them waits on a host that
// has stopped reading for ever; the message pipe waits unopened for the front
// end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "corelib/pipes.h"
#include "tterm/emulation/terminal.h"
#include "tterm/host_link/term_key_object.h"
#include "tterm/emulation/tests/pipe_host.h"

namespace {

char pipeName[] = "CommPipe";

class HostOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.Serving());
        term_.SetDataPipe(new NamedPipe(pipeName, 0, 0x4082, 1, 1024, 1024, 1000));
        ASSERT_EQ(term_.DataPipe()->Open(), 0u);
        ASSERT_TRUE(host_.Accept());
    }

    PipeHost host_;
    ScreenSize size_{24, 80};
    Terminal term_{size_, size_, 0};
};

TEST_F(HostOutput, SendOperationsWriteToTheDataPipe) {
    term_.SendToHost(const_cast<char*>("abc"), 0);
    term_.SendToHost(const_cast<char*>("xyz"), 2);
    term_.SendByteToHost('!');
    term_.SendByteToHost('\0');
    EXPECT_EQ(host_.Receive(7), std::string("abcxy!") + '\0');
}

TEST_F(HostOutput, KeyObjectOutputGoesToTheHost) {
    auto* keys = new TermKeyObject(term_, "no-such-keymap");  // unmapped: keys pass through
    term_.SetKeyObject(keys);                                 // the terminal deletes it
    FLAGS state;
    state.AsciiValid = 1;
    keys->soft_key('q', 0x10, state);
    unsigned char up[] = "\x1b[A";
    keys->Write(up);
    EXPECT_EQ(host_.Receive(4), "q\x1b[A");
}

TEST_F(HostOutput, SendingAfterTheHostLeftIsHarmless) {
    host_.Leave();
    term_.SendToHost(const_cast<char*>("lost"), 0);
    term_.SendByteToHost('x');
    EXPECT_NE(term_.DataPipe()->rc, 0u);
}

// A host that has stopped reading: answers are dropped at once, and a key
// waits for room only until the terminal stops.
TEST_F(HostOutput, AHostThatStopsReadingHoldsTheTerminalNoLonger) {
    const std::string answer(4096, 'a');
    int sent = 0;
    while (sent < 10000 &&
           (term_.AnswerHost(answer.data(), static_cast<int>(answer.size())), term_.DataPipe()->rc == 0))
        ++sent;
    ASSERT_LT(sent, 10000) << "the pipe never filled";
    EXPECT_EQ(term_.DataPipe()->rc, ERROR_NO_DATA);
    auto key = std::async(std::launch::async, [this] { term_.SendByteToHost('k'); });
    EXPECT_EQ(key.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "a key is not dropped while the terminal runs";
    term_.Stop();
    EXPECT_EQ(key.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

TEST(TerminalPipes, MessagePipeIsCreatedButNotOpened) {
    ScreenSize size{24, 80};
    Terminal term(size, size, 0);
    ASSERT_NE(term.MessagePipe(), nullptr);
    EXPECT_STREQ(term.MessagePipe()->name, "CommMsgPipe");
    EXPECT_EQ(term.MessagePipe()->server, 0);
    EXPECT_EQ(term.MessagePipe()->handle, 0u);
}

}  // namespace
