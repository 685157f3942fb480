// VIOTerm's keyboard loop fed through a real pseudo-terminal on standard
// input: which keys reach the key program, which the front end keeps (the
// view keys, paste, everything under Scroll Lock), and the quit key.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "keys/keyrun.h"
#include "tterm/vio/tests/vio_fixture.h"

namespace {

using namespace std::chrono_literals;

using vio_fixture::TestTerm;

const auto* terminalFiles = ::testing::AddGlobalTestEnvironment(new vio_fixture::TerminalFiles);

// A key object without a key program: every keystroke with a character is
// written as it is, and the test reads what was written.
class Recorder : public KEY_OBJECT {
public:
    Recorder() : KEY_OBJECT("no-such-key-program") {}
    void Write(unsigned char c) override {
        std::lock_guard lock(mutex);
        written += static_cast<char>(c);
    }
    std::string Written() {
        std::lock_guard lock(mutex);
        return written;
    }
    std::mutex mutex;
    std::string written;
};

class VIOTermKeyboardLoop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Standard input becomes a terminal before the screen takes it over.
        int slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(dup2(slave, STDIN_FILENO), STDIN_FILENO);
        close(slave);
    }
    static void TearDownTestSuite() { close(master); }

    void SetUp() override {
        term = std::make_unique<TestTerm>(ScreenSize{24, 80}, ScreenSize{24, 160});
        recorder = new Recorder;
        term->SetKeyObject(recorder);
        loop = std::thread([this] { term->ReadLoop(); });
        // Typed keys count once the screen has made the terminal raw.
        termios modes{};
        for (int i = 0; i < 100 && tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(modes.c_lflag & ICANON);
    }
    void TearDown() override {
        term->Stop();
        loop.join();
        term.reset();
    }
    void Type(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::this_thread::sleep_for(80ms);
    }
    bool WaitFor(const std::string& written) {
        for (int i = 0; i < 100 && recorder->Written() != written; ++i) std::this_thread::sleep_for(20ms);
        return recorder->Written() == written;
    }

    static int master;
    std::unique_ptr<TestTerm> term;
    Recorder* recorder = nullptr;
    std::thread loop;
};
int VIOTermKeyboardLoop::master = -1;

TEST_F(VIOTermKeyboardLoop, OrdinaryKeysReachTheKeyProgram) {
    Type("ab\r\x03");
    EXPECT_TRUE(WaitFor("ab\r\x03")) << recorder->Written();
}

TEST_F(VIOTermKeyboardLoop, ViewKeysAndPasteStayWithTheFrontEnd) {
    Type("\x1b[1;3C");  // Alt+Right moves the view of the wider buffer
    Type("\x1b[2;2~");  // Shift+Insert pastes (no host here: nothing comes)
    Type("x");
    EXPECT_TRUE(WaitFor("x")) << recorder->Written();
    EXPECT_EQ(term->ColumnOffset(), 1u);
}

TEST_F(VIOTermKeyboardLoop, ScrollLockKeepsKeysFromTheLineUntilItIsOff) {
    Type("\x1b[24~");  // the stand-in key: Scroll Lock on
    Type("q\x1b[2;2~\x1b[A");
    Type("\x1b[24~");  // off again
    Type("z");
    EXPECT_TRUE(WaitFor("z")) << recorder->Written();
}

TEST_F(VIOTermKeyboardLoop, QuitKeyEndsTheLoopAndItsPrefixTwiceIsTheKeyItself) {
    Type("\x1d\x1d");
    EXPECT_TRUE(WaitFor("\x1d"));
    Type(
        "\x1d"
        "a");
    EXPECT_TRUE(
        WaitFor("\x1d\x1d"
                "a"));
    Type("\x1dq");
    for (int i = 0; i < 100 && term->Running(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(term->Running());
}

// The command keys after the prefix are the front end's (with no host here
// the command ends at once); any other key after it reaches the line with it.
TEST_F(VIOTermKeyboardLoop, CommandKeysStayWithTheFrontEnd) {
    Type(
        "\x1du"
        "\x1d"
        "D"
        "\x1dr");
    Type("\x1dz");
    EXPECT_TRUE(WaitFor("\x1dz")) << recorder->Written();
}

}  // namespace
