// kaltrix runs the protocol modules that start an outside transfer program
// (xferm2z here, with our m2zmodem and lrzsz's rz on the line): its host
// window answers the program's start and posts the module's semaphore at its
// end, the terminal hears that the program runs, and the session goes on
// after a good end, a program that cannot start and an abort alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "comm_run.h"
#include "corelib/profile.h"
#include "session_steps.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"
#include "testsupport/virtual_display.h"

namespace {

namespace fs = std::filesystem;

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(5);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string Word(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The far end: a shell in `out`, where the files to send lie.
class OutsidePrograms : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(downloads_);
        fs::create_directory(outgoing_);
        // The Zmodem start downloads with the default protocol, xferm2z's.
        ProfileFile ini(ini_.c_str(), 1);
        ini.WriteString("ComServer", "DefDownloadProt", "m2z-Zmodem Receive");
        const std::string trigger(
            "**\x18"
            "B00",
            7);  // with its zero, as the installer writes it
        const std::string table = Word(1) + Word(1) + Word(7) + std::string(1, '\0') + trigger;
        ini.WriteData("ComServer", "AutoDLStrings", table.data(), table.size());
    }

    void Start(const std::string& script, const std::string& display = "") {
        const char* path = std::getenv("PATH");
        run_.Start({"--ini", ini_.string(), "--download-dir", downloads_.string(), "--exec", "/bin/sh", "-c",
                    "cd " + outgoing_.string() + " && " + script},
                   {"PATH=" + testsupport::Bin("") + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                    "DISPLAY=" + display, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        ASSERT_TRUE(run_.WaitForTerminal()) << run_.Stderr();
        ASSERT_TRUE(run_.ConnectData());
        ASSERT_TRUE(run_.ConnectMessages());
        ASSERT_TRUE(run_.AnswerQueries());
    }

    // The data of every TM_TRANSFER_STATUS waiting on the message pipe.
    std::string StatusTexts() {
        std::string texts;
        while (std::optional<PipeMessage> record = ReadRecord(run_.Messages(), 200))
            if (record->code == TM_TRANSFER_STATUS) texts.append(record->data.data(), PipeMessage::DataSize);
        return texts;
    }

    void TearDown() override {
        if (HasFailure()) std::cerr << run_.Log();
    }

    testsupport::TempDir dir_{"outside"};
    fs::path ini_ = dir_ / "comm.ini";
    fs::path downloads_ = dir_ / "down";
    fs::path outgoing_ = dir_ / "out";
    CommRun run_;
};

TEST_F(OutsidePrograms, ADownloadThroughM2zmodemLandsAndTheSessionGoesOn) {
    std::string sent = RandomBytes(4u << 20);
    testsupport::WriteFile(outgoing_ / "board.bin", sent);
    // rz may read the line for a while after the sender has gone, waiting
    // for its last word, and what the far end writes meanwhile is rz's: the
    // far end says it again and again.
    Start("sz board.bin; code=$?; while :; do echo after-the-transfer $code; sleep 1; done");
    std::string screen = ReadUntil(run_.Data(), "after-the-transfer", 60000);
    EXPECT_NE(screen.find("[m2z-Zmodem Receive: completed into " + downloads_.string() + "; board.bin]"), std::string::npos);
    EXPECT_NE(screen.find("after-the-transfer 0"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(downloads_ / "board.bin"), sent);
    EXPECT_NE(run_.Log().find("automatic download with m2z-Zmodem Receive"), std::string::npos);
}

// The Zmodem start arrives, but no sender follows: rz waits until Esc.
TEST_F(OutsidePrograms, TheTerminalHearsThatTheProgramRunsAndEscStopsIt) {
    Start("printf '**\\030B00000000000000\\r\\n'; sleep 60");
    std::string texts;
    for (int i = 0; i < 20 && texts.find("M2zmodem runs") == std::string::npos; ++i) texts += StatusTexts();
    EXPECT_NE(texts.find("M2zmodem runs"), std::string::npos);
    ASSERT_TRUE(WriteBytes(run_.Data(), "\x1b"));
    std::string screen = ReadUntil(run_.Data(), "]\r\n", 10000);
    EXPECT_NE(screen.find("[m2z-Zmodem Receive: failed into " + downloads_.string() + "; M2zmodem: the transfer program "), std::string::npos)
        << screen;
}

// C-Kermit ends with 0 when it is stopped; stopped, it has still not done
// the transfer.
TEST_F(OutsidePrograms, AProgramStoppedWithEscFailsTheTransferWhateverItExitsWith) {
    {
        ProfileFile ini(ini_.c_str(), 1);
        ini.WriteString("ComServer", "DefDownloadProt", "CKERMIT download");
    }
    Start("printf '**\\030B00000000000000\\r\\n'; sleep 60");
    std::string texts;
    for (int i = 0; i < 20 && texts.find("CKermit runs") == std::string::npos; ++i) texts += StatusTexts();
    ASSERT_NE(texts.find("CKermit runs"), std::string::npos);
    ASSERT_TRUE(WriteBytes(run_.Data(), "\x1b"));
    std::string screen = ReadUntil(run_.Data(), "]\r\n", 10000);
    EXPECT_NE(screen.find("[CKERMIT download: failed into " + downloads_.string() +
                          "; CKermit: the transfer program was stopped]"),
              std::string::npos)
        << screen;
}

// On a display the program's output has a window of its own, and still
// goes to its log in the session directory.
TEST_F(OutsidePrograms, OnADisplayTheProgramsOutputShowsInAWindow) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.Started());
    Start("printf '**\\030B00000000000000\\r\\n'; sleep 60", display.Name());
    auto xdotool = [&](const std::string& title) {
        testsupport::RunOptions options;
        options.environment = {display.Environment()};
        options.limit = std::chrono::seconds(15);
        return testsupport::RunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", title},
                                       options)
            .out;
    };
    EXPECT_FALSE(xdotool("M2zmodem - transfer program").empty());
    std::string log;
    for (int i = 0; i < 50 && log.find("rz waiting to receive") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = testsupport::ReadFile(fs::path(run_.pipeDirectory) / "m2zmodem.log");
    }
    EXPECT_NE(log.find("rz waiting to receive"), std::string::npos) << log;
    ASSERT_TRUE(WriteBytes(run_.Data(), "\x1b"));
    EXPECT_FALSE(xdotool("M2zmodem - transfer program ended").empty());
    std::string screen = ReadUntil(run_.Data(), "]\r\n", 10000);
    EXPECT_NE(screen.find("[m2z-Zmodem Receive: failed"), std::string::npos);
}

TEST_F(OutsidePrograms, AProgramThatCannotStartEndsTheWaitAndTheSessionGoesOn) {
    ProfileFile(ini_.c_str(), 1).WriteString("M2Zmodem", "Path", (dir_ / "gone" / "m2zmodem").c_str());
    Start(
        "printf '**\\030B00000000000000\\r\\n'; sleep 1; while :; do echo after-the-transfer; sleep 1; done");
    std::string screen = ReadUntil(run_.Data(), "after-the-transfer", 60000);
    EXPECT_NE(
        screen.find("[m2z-Zmodem Receive: failed into " + downloads_.string() +
                    "; M2zmodem: the transfer program could not be started]"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("after-the-transfer"), std::string::npos);
}

// Without kermit on PATH (and none stored) xferkermit's InitModule refuses,
// and the terminal is offered none of its protocols.
TEST_F(OutsidePrograms, WithoutTheProgramNoneOfTheModulesProtocolsIsOffered) {
    run_.Start({"--ini", ini_.string(), "--exec", "/bin/sh", "-c", "exec sleep 60"},
               {"PATH=" + fs::path(testsupport::Bin("kaltrix")).parent_path().string()});
    ASSERT_TRUE(run_.WaitForTerminal()) << run_.Stderr();
    ASSERT_TRUE(run_.ConnectData());
    ASSERT_TRUE(run_.ConnectMessages());
    ASSERT_TRUE(run_.AnswerQueries());
    for (std::uint32_t direction : {TRANSFER_UPLOAD, TRANSFER_DOWNLOAD}) {
        ASSERT_TRUE(SendRecord(run_.Messages(), PipeMessage::Short(TM_QUERY_PROTOCOLS, direction)));
        std::vector<std::string> offered;
        while (std::optional<PipeMessage> record = ReadRecord(run_.Messages())) {
            if (record->code == TM_PROTOCOLS_END) break;
            if (record->code == TM_PROTOCOL) offered.emplace_back(record->data.data());
        }
        EXPECT_FALSE(offered.empty());
        for (const std::string& name : offered) EXPECT_EQ(name.find("CKERMIT"), std::string::npos) << name;
        EXPECT_NE(std::find(offered.begin(), offered.end(),
                            direction == TRANSFER_UPLOAD ? "m2z-Zmodem Send" : "m2z-Zmodem Receive"),
                  offered.end());
    }
    EXPECT_NE(run_.Log().find("xferkermit.so left out: InitModule refused with 1"), std::string::npos);
}

}  // namespace
