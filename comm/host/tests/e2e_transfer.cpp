// Transfers inside a session, end to end as a user sees them: comm runs a
// shell on its line that starts lrzsz's sz, viovtterm shows the session in a
// tmux pane, and the automatic download lands the file; the screen before
// and after the transfer is intact and tells the outcome; Esc aborts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "testsupport/files.h"
#include "tterm/tests/tmux_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBin = KALTRIX_BIN_DIR;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(17);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class TransferPane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_.Made());
        fs::create_directory(downloads_);
        fs::create_directory(outgoing_);
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << Screen() << "\n" << testsupport::ReadFile(dir_ / "comm.log");
    }

    // comm with viovtterm in an 80x24 pane, its line a shell running `script`.
    void Start(const std::string& script) {
        tmux_.Run({"new-session",
                   "-d",
                   "-x",
                   "80",
                   "-y",
                   "24",
                   "-s",
                   "t",
                   "-c",
                   outgoing_.string(),
                   kBin + "/comm",
                   "--log",
                   (dir_ / "comm.log").string(),
                   "--term",
                   kBin + "/viovtterm",
                   "--download-dir",
                   downloads_.string(),
                   "--exec",
                   "/bin/sh",
                   "-c",
                   script});
    }
    std::string Screen() { return tmux_.Run({"capture-pane", "-p", "-t", "t"}).out; }
    bool ScreenHas(const std::string& text) { return Screen().find(text) != std::string::npos; }
    void Key(const std::string& key) { tmux_.Run({"send-keys", "-t", "t", key}); }
    std::string Offer(const std::string& name, std::size_t size) {
        std::string bytes = RandomBytes(size);
        testsupport::WriteFile(outgoing_ / name, bytes);
        return bytes;
    }

    TmuxServer tmux_{"xfere2e"};
    fs::path dir_ = tmux_.Directory();
    fs::path downloads_ = dir_ / "down";
    fs::path outgoing_ = dir_ / "out";
};

TEST_F(TransferPane, AutomaticZmodemDownloadLandsWholeAndTheScreenGoesOn) {
    std::string sent = Offer("board.bin", 300000);
    // The shell waits before it writes again: the receiver may wait up to
    // 2 s for the sender's last word, and reads the line until then.
    Start(
        "echo before-the-transfer; sz board.bin; code=$?; sleep 3; echo after-the-transfer $code; exec sleep "
        "60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }, 30s));
    EXPECT_EQ(testsupport::ReadFile(downloads_ / "board.bin"), sent);
    std::string screen = Screen();
    EXPECT_NE(screen.find("before-the-transfer\n"), std::string::npos);
    EXPECT_NE(screen.find("[ZModem Receive: completed"), std::string::npos);
    EXPECT_NE(screen.find("after-the-transfer 0"), std::string::npos);
    // Nothing of the protocol's own bytes shows: the Zmodem start and its
    // headers would show as runs of asterisks and hex digits.
    EXPECT_EQ(screen.find("**"), std::string::npos);
    EXPECT_EQ(screen.find("B00"), std::string::npos);
    EXPECT_LT(screen.find("before-the-transfer"), screen.find("[ZModem Receive"));
}

TEST_F(TransferPane, EscAbortsTheDownloadOnBothSidesAndTheSessionGoesOn) {
    Offer("huge.bin", 128u << 20);
    Start("sz huge.bin; echo $? > sz.code; exec cat");
    // Under way, and the status box tells how far, twice a second.
    ASSERT_TRUE(WaitFor(
        [&] { return ScreenHas("huge.bin") && ScreenHas("134217728 bytes") && ScreenHas(" CPS"); }, 30s));
    EXPECT_TRUE(ScreenHas("Esc aborts"));
    Key("Escape");
    std::string code;
    EXPECT_TRUE(WaitFor([&] { return !(code = testsupport::ReadFile(outgoing_ / "sz.code")).empty(); }, 5s));
    EXPECT_NE(code, "0\n");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Receive: failed"); }, 5s));
    // The line is the session's again: typed text reaches the program and
    // comes back (sz left the line without echo).
    std::this_thread::sleep_for(500ms);  // what the sender still had in flight is dropped
    Key("typed-after");
    Key("Enter");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("typed-after"); }, 5s));
}

}  // namespace
