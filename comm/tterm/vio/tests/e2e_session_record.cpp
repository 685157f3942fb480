// The session record as a user works it: kaltrix with viovtterm in tmux, a
// far end that prints known text, colours and code page 437 art; each
// capture format's file checked, the cast printed by asciinema and both
// captures played back to the same screen, the capture key with its default
// name, a capture onto a full file system, and the hex view of both ways.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sys/mount.h>
#include <sys/stat.h>

#include "testsupport/vio_pane.h"

namespace {

using vio_pane::VioPane;
using vio_pane::WaitFor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the far end prints, byte for byte (its pseudo-terminal in raw mode).
std::string FarEndBytes() {
    std::string bytes = "Hello, known text\r\n\x1b[31mred\x1b[0m \x1b[1;32mbold green\x1b[0m\r\n"
                        "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n";
    for (int i = 1; i <= 30; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    return bytes + "last line";
}

std::vector<std::string> ExpectedText() {
    std::vector<std::string> lines = {"Hello, known text", "red bold green", "\u2591\u2592\u2593\u2588 \u2554\u2550\u2557"};
    for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back("last line");
    return lines;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SessionRecord : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        environment_ = {"LANG=C.UTF-8"};
        testsupport::WriteFile(dir_ / "far.bin", FarEndBytes());
    }
    // The far end: the bytes, then it waits for one key and ends.
    std::string FarEnd() const {
        return "stty raw -echo; cat '" + (dir_ / "far.bin").string() + "'; dd bs=1 count=1 >/dev/null 2>&1";
    }
    // The screen above the bottom line, where the hints go.
    std::vector<std::string> Above(const std::string& window) {
        std::vector<std::string> screen = Screen(window);
        if (!screen.empty()) screen.pop_back();
        return screen;
    }
    bool Ended(const std::string& window) { return Show("#{pane_dead}", window) != "0"; }
    void KeepPanes() { Tmux({"set-option", "-g", "remain-on-exit", "on"}); }
};

// Wall-clock milliseconds of a stamped line's "[YYYY-MM-DD HH:MM:SS.mmm]", local time.
long long StampMs(const std::smatch& m) {
    std::tm local{};
    local.tm_year = std::stoi(m[1]) - 1900;
    local.tm_mon = std::stoi(m[2]) - 1;
    local.tm_mday = std::stoi(m[3]);
    local.tm_hour = std::stoi(m[4]);
    local.tm_min = std::stoi(m[5]);
    local.tm_sec = std::stoi(m[6]);
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local)) * 1000 + std::stoi(m[7]);
}

long long NowWallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(SessionRecord, EachFormatHoldsTheSessionAndBothCapturesReplayToItsScreen) {
    KeepPanes();
    const long long began = NowWallMs();
    const char* formats[] = {"raw", "text", "stamped", "cast"};
    for (const char* format : formats)
        Start("viovtterm", 25, FarEnd(), format, false,
              {"--capture", (dir_ / (std::string("session.") + format)).string(), "--capture-format", format});
    for (const char* format : formats)
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("last line", format); })) << format << "\n" << ScreenText(format);
    const std::vector<std::string> live = Above("cast");
    for (const char* format : formats) {
        Keys({"Enter"}, format);
        ASSERT_TRUE(WaitFor([&] { return Ended(format); })) << format;
    }
    const long long ended = NowWallMs();

    EXPECT_EQ(testsupport::ReadFile(dir_ / "session.raw"), FarEndBytes());
    EXPECT_EQ(Lines(testsupport::ReadFile(dir_ / "session.text")), ExpectedText());

    const std::regex stamp(R"(\[(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3})\] (.*))");
    std::vector<std::string> texts;
    long long last = 0;
    for (const std::string& line : Lines(testsupport::ReadFile(dir_ / "session.stamped"))) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamp)) << line;
        const long long at = StampMs(m);
        EXPECT_GE(at, std::max(last, began - 1000)) << line;  // the clock's second may have begun before the test
        EXPECT_LE(at, ended) << line;
        last = at;
        texts.push_back(m[8]);
    }
    EXPECT_EQ(texts, ExpectedText());

    // asciinema prints what the terminal was shown, which on this line is what the far end sent.
    Tmux({"new-session", "-d", "-s", "cat", "-c", dir_.string(), "-e", "LANG=C.UTF-8", "/bin/sh", "-c",
          "asciinema cat session.cast > cat.out 2> cat.err; touch cat.done"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "cat.done"); }));
    EXPECT_EQ(testsupport::ReadFile(dir_ / "cat.out"), FarEndBytes()) << testsupport::ReadFile(dir_ / "cat.err");

    for (const char* file : {"session.cast", "session.raw"}) {
        const std::string window = std::string("replay-") + (file + 8);
        StartComm("viovtterm", 25, {"--replay", (dir_ / file).string(), "--speed", "0"}, window, false);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("Replay ended", window); })) << ScreenText(window) << Log(window);
        EXPECT_EQ(Above(window), live) << file << "\n" << ScreenText(window);
        Keys({"Enter"}, window);
        EXPECT_TRUE(WaitFor([&] { return Ended(window); })) << window;
    }
}

// A raw file plays at a modem's pace: Space pauses it (the bottom line says
// so), q stops it and ends the session.
TEST_F(SessionRecord, SpacePausesAReplayAndQStopsIt) {
    testsupport::WriteFile(dir_ / "slow.raw", std::string(30000, 'x'));
    StartComm("viovtterm", 25, {"--replay", (dir_ / "slow.raw").string()}, "p", false);
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("xxxxxxxxxx", "p"); })) << ScreenText("p") << Log("p");
    Keys({"Space"}, "p");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Replay paused: Space goes on, q stops", "p"); })) << ScreenText("p");
    Keys({"q"}, "p");
    EXPECT_TRUE(WaitFor([&] { return Ended("p"); })) << ScreenText("p");
    EXPECT_NE(Log("p").find("the replay was stopped"), std::string::npos) << Log("p");
}

// Ctrl+] c offers kaltrix-YYYYMMDD-HHMMSS.log in the user's state directory,
// which it makes private; the same key stops the capture.
TEST_F(SessionRecord, TheCaptureKeyOffersTheDefaultNameAndStopsAgain) {
    Start("viovtterm", 25, "stty -echo; read go; echo \"after the start: $go\"; read x", "k");
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "k") == "1"; }));
    Keys({"C-]", "c"}, "k");
    const fs::path logs = dir_ / "state/kaltrix";
    const std::regex offered("Capture to: (" + logs.string() + "/kaltrix-\\d{8}-\\d{6}\\.log) *");
    std::smatch found;
    std::string prompt;
    ASSERT_TRUE(WaitFor([&] {
        prompt = Line(24, "k");
        return std::regex_match(prompt, found, offered);
    })) << ScreenText("k");
    const std::string file = found[1];
    Keys({"Enter"}, "k");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("capturing (text) to " + logs.string(), "k"); })) << ScreenText("k");
    EXPECT_NE(Log("k").find("capturing (text) to " + file), std::string::npos);
    EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);
    Keys({"recorded", "Enter"}, "k");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after the start: recorded", "k"); }));
    Keys({"C-]", "c"}, "k");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("capture ended: ", "k"); })) << ScreenText("k");
    EXPECT_EQ(Lines(testsupport::ReadFile(file)), (std::vector<std::string>{"after the start: recorded"}));
}

// The disk fills: the capture stops with a line that says so, and the
// session goes on relaying.
TEST_F(SessionRecord, AFullFileSystemStopsTheCaptureAndTheSessionGoesOn) {
    const fs::path full = dir_ / "full";
    fs::create_directories(full);
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{full};
    Start("viovtterm", 25,
          "stty -echo; head -c 100000 /dev/zero | tr '\\0' x; echo; read go; echo \"still relaying: $go\"; read x",
          "f", false, {"--capture", (full / "session.raw").string()});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("capture stopped, No space left on device", "f"); }))
        << ScreenText("f") << Log("f");
    Keys({"yes", "Enter"}, "f");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("still relaying: yes", "f"); })) << ScreenText("f");
    EXPECT_NE(Log("f").find("capture stopped, No space left on device: 16384 bytes in " + (full / "session.raw").string()),
              std::string::npos);
}

// Ctrl+] x shows the line's bytes both ways, a key sent and the far end's
// answer; the same key brings back the screen as it was.
TEST_F(SessionRecord, TheHexViewShowsBothWaysAndGivesTheScreenBack) {
    Start("viovtterm", 25,
          "stty raw -echo; printf 'ready for the key\\r\\n'; dd bs=1 count=1 >/dev/null 2>&1; "
          "printf '\\001\\033[7mAB\\033[0m\\377'; dd bs=1 count=1 >/dev/null 2>&1",
          "h");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("ready for the key", "h"); }));
    const std::vector<std::string> before = Above("h");
    Keys({"C-]", "x"}, "h");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Hex view of the line", "h"); })) << ScreenText("h");
    Keys({"Z"}, "h");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("00000000  5a", "h"); })) << "the key, sent\n" << ScreenText("h");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("01 1b 5b 37 6d 41 42 1b  5b 30 6d ff", "h"); }))
        << "the answer, received\n" << ScreenText("h");
    EXPECT_TRUE(ScreenHas("|..[7mAB.[0m.|", "h"));
    // Sent and received in colours of their own: the rows start with different attributes.
    auto start = [&](const std::string& text) {
        for (const std::string& line : Screen("h", true))
            if (line.find(text) != std::string::npos) return line.substr(0, line.find("0000"));
        return std::string("none");
    };
    EXPECT_NE(start("  5a "), start("  01 1b 5b 37"));
    Keys({"C-]", "x"}, "h");
    ASSERT_TRUE(WaitFor([&] { return !ScreenHas("Hex view of the line", "h"); }));
    std::vector<std::string> after = Above("h");
    // The far end's answer drew under the view: the reversed AB after the line.
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1].find("AB"), std::string::npos) << ScreenText("h");
}

}  // namespace
