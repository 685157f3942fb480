// Downloads on the other kinds of line, end to end as a user sees them:
// automatic ones over --tcp --telnet from a telnet server that runs sz (the
// module gets the data through the session's telnet layer, so a file full
// of 0xFF bytes and telnet-like sequences arrives whole) and over a serial
// line made of a pseudo-terminal pair (kaltrix opens the slave as its device,
// sz runs on the master); C-Kermit's, asked for with the download key, from
// a kermit on the far end of a telnet line (C-Kermit gets a pseudo-terminal
// that kaltrix relays); and an upload with the upload key to rz behind a
// telnet server; Esc aborts through the relay. The session goes on
// afterwards. C-Kermit's uploads stream over TCP and on a program's
// pseudo-terminal, and do not on a serial line (a pair of pseudo-terminals
// joined by socat), as the receiving kermit's statistics tell.
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "corelib/profile.h"
#include "testsupport/child.h"
#include "testsupport/socat_cable.h"
#include "testsupport/telnet_server.h"
#include "transfer_pane.h"

namespace {

using namespace std::chrono_literals;

const char* const ShellAroundSz =
    "echo before-the-transfer; sz telnet.bin; echo after-the-transfer $?; exec sleep 60";
const char* const ShellAroundKermit =
    "echo before-the-transfer; kermit -l 0 -i -s telnet.bin; echo after-the-transfer $?; exec sleep 60";

// Bytes a telnet layer must carry untouched: 0xFF alone and in runs, what
// reads as telnet commands once an IAC is lost, and CR NUL.
std::string TelnetHardBytes(std::size_t size) {
    const std::string pieces[] = {"\xff", "\xff\xff\xff", "\xff\xfb\x01", "\xff\xfa\x18\xff\xf0",
                                  "\r",   "\r\n"};
    std::string bytes;
    unsigned char next = 0;
    while (bytes.size() < size) {
        bytes += pieces[next % 6];
        if (next % 6 == 4) bytes.push_back('\0');
        bytes.push_back(static_cast<char>(next++));
    }
    bytes.resize(size);
    return bytes;
}

void ExpectSessionAround(const std::string& screen) {
    EXPECT_NE(screen.find("before-the-transfer"), std::string::npos);
    EXPECT_NE(screen.find("[ZModem Receive: completed"), std::string::npos);
    EXPECT_NE(screen.find("after-the-transfer 0"), std::string::npos);
    EXPECT_EQ(screen.find("**"), std::string::npos);
    EXPECT_EQ(screen.find("B00"), std::string::npos);
}

TEST_F(TransferPane, DownloadOverATelnetLineKeepsEvery0xFF) {
    std::string sent = TelnetHardBytes(300000);
    testsupport::WriteFile(outgoing_ / "telnet.bin", sent);
    testsupport::TelnetServer server({"/bin/sh", "-c", ShellAroundSz}, outgoing_.string(),
                                     (dir_ / "server.log").string());
    StartComm({"--tcp", server.Address(), "--telnet"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }));
    EXPECT_TRUE(testsupport::ReadFile(downloads_ / "telnet.bin") == sent);
    ExpectSessionAround(Screen());
}

// Esc aborts on both sides through the relay, and the line is the session's again.
TEST_F(TransferPane, EscAbortsADownloadOverATelnetLine) {
    Offer("huge.bin", 128u << 20);
    testsupport::TelnetServer server({"/bin/sh", "-c", "sz huge.bin; echo $? > sz.code; exec cat"},
                                     outgoing_.string(), (dir_ / "server.log").string());
    StartComm({"--tcp", server.Address(), "--telnet"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("134217728 bytes") && ScreenHas(" CPS"); }));
    ExpectEscAbortsAndTheSessionGoesOn();
}

TEST_F(TransferPane, DownloadOverASerialLine) {
    std::string sent = Offer("telnet.bin", 300000);
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string device = ptsname(master);
    StartComm({"--line", device, "--speed", "115200"});
    // The far end speaks once the session has its device and its terminal.
    ASSERT_TRUE(WaitFor(
        [&] { return testsupport::ReadFile(dir_ / "kaltrix.log").find("data pipe") != std::string::npos; },
        10s));
    testsupport::Child farEnd({"/bin/sh", "-c", ShellAroundSz},
                              {outgoing_.string(), (dir_ / "far.log").string(), master, -1, 0});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }));
    EXPECT_TRUE(testsupport::ReadFile(downloads_ / "telnet.bin") == sent);
    ExpectSessionAround(Screen());
    close(master);
}

struct KermitLine {
    const char* name;
    bool telnet;  // else the far end's kermit runs on kaltrix's own pseudo-terminal line
};

void PrintTo(const KermitLine& c, std::ostream* out) { *out << c.name; }

class KermitPane : public TransferPane, public ::testing::WithParamInterface<KermitLine> {};

TEST_P(KermitPane, KermitDownloadOnTheDownloadKey) {
    std::string sent = TelnetHardBytes(100000);
    testsupport::WriteFile(outgoing_ / "telnet.bin", sent);
    const std::string ini = (dir_ / "comm.ini").string();
    ProfileFile(ini.c_str(), 1).WriteString("ComServer", "DefDownloadProt", "CKERMIT download");
    std::unique_ptr<testsupport::TelnetServer> server;
    if (GetParam().telnet) {
        server = std::make_unique<testsupport::TelnetServer>(
            std::vector<std::string>{"/bin/sh", "-c", ShellAroundKermit}, outgoing_.string(),
            (dir_ / "server.log").string());
        StartComm({"--ini", ini, "--tcp", server->Address(), "--telnet"});
    } else {
        StartComm({"--ini", ini, "--exec", "/bin/sh", "-c", ShellAroundKermit});
    }
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("before-the-transfer"); }));
    Key("C-]");
    Key("d");
    // The menu offers the protocols with the default selected.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("CKERMIT download"); }));
    Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }));
    EXPECT_TRUE(testsupport::ReadFile(downloads_ / "telnet.bin") == sent);
    EXPECT_TRUE(ScreenHas("[CKERMIT download: completed"));
    EXPECT_TRUE(ScreenHas("after-the-transfer 0"));
}

const KermitLine KermitLines[] = {{"TelnetLine", true}, {"ProgramLine", false}};
INSTANTIATE_TEST_SUITE_P(Lines, KermitPane, ::testing::ValuesIn(KermitLines),
                         [](const auto& info) { return std::string(info.param.name); });

struct KermitUploadLine {
    const char* name;
    const char* kind;  // "telnet", "program" or "serial"
    std::size_t size;
    bool streams;  // the receiver's statistics say "window slots used : (streaming)" 
};

void PrintTo(const KermitUploadLine& c, std::ostream* out) { *out << c.name; }

class KermitUploadPane : public TransferPane, public ::testing::WithParamInterface<KermitUploadLine> {};

TEST_P(KermitUploadPane, StreamsOnlyWhereTheLineLosesNothingAndTheFileArrivesWhole) {
    const KermitUploadLine& c = GetParam();
    std::string sent = TelnetHardBytes(c.size);
    testsupport::WriteFile(outgoing_ / "up.bin", sent);
    const std::filesystem::path far = dir_ / "far";
    std::filesystem::create_directory(far);
    const std::string ini = (dir_ / "comm.ini").string();
    {
        ProfileFile profile(ini.c_str(), 1);
        profile.WriteString("ComServer", "DefUploadProt", "CKERMIT upload");
        profile.WriteString("ComServer", "UploadLoc", outgoing_.c_str());
    }
    // The far end's kermit receives on its terminal and writes its statistics beside.
    const std::string receive = "'receive,statistics /verbose,exit' > stats.txt; echo after-the-transfer $?";
    std::unique_ptr<testsupport::TelnetServer> server;
    testsupport::SocatCable cable;
    std::unique_ptr<testsupport::Child> farEnd;
    int heldPeer = -1;
    const std::string kind = c.kind;
    if (kind == "telnet") {
        server = std::make_unique<testsupport::TelnetServer>(
            std::vector<std::string>{"/bin/sh", "-c", "kermit -i -C " + receive + "; exec sleep 60"}, far.string(),
            (dir_ / "server.log").string());
        StartComm({"--ini", ini, "--tcp", server->Address(), "--telnet"});
    } else if (kind == "program") {
        StartComm({"--ini", ini, "--exec", "/bin/sh", "-c", "cd " + far.string() + " && kermit -i -C " + receive +
                                                               "; exec sleep 60"});
    } else {
        cable.Plug(dir_);
        // socat ends when its other end is closed: the test holds it open.
        heldPeer = open(cable.peer.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(heldPeer, 0);
        StartComm({"--ini", ini, "--line", cable.device, "--speed", "115200"});
        farEnd = std::make_unique<testsupport::Child>(
            std::vector<std::string>{"/bin/sh", "-c", "kermit -l " + cable.peer + " -i -C " + receive},
            testsupport::ChildOptions{far.string(), (dir_ / "far.log").string(), -1, -1, 0});
    }
    ASSERT_TRUE(WaitFor([&] {
        return testsupport::ReadFile(dir_ / "kaltrix.log").find("terminal size") != std::string::npos;
    }));
    Key("C-]");
    Key("u");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files with"); }));
    Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files:"); }));
    tmux_.Run({"send-keys", "-t", "t", "-l", "up.bin"});
    Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("[CKERMIT upload: completed"); }, std::chrono::seconds(120)));
    EXPECT_TRUE(WaitFor([&] { return testsupport::ReadFile(far / "up.bin") == sent; }));
    std::string stats;
    EXPECT_TRUE(WaitFor([&] {
        stats = testsupport::ReadFile(far / "stats.txt");
        return stats.find("window slots used") != std::string::npos;
    })) << stats;
    EXPECT_EQ(stats.find("(streaming)") != std::string::npos, c.streams) << stats;
    farEnd.reset();
    if (heldPeer >= 0) close(heldPeer);
}

const KermitUploadLine KermitUploadLines[] = {
    {"TelnetLine", "telnet", 10u << 20, true},
    {"ProgramLine", "program", 300000, true},
    {"SerialLine", "serial", 300000, false},
};
INSTANTIATE_TEST_SUITE_P(Lines, KermitUploadPane, ::testing::ValuesIn(KermitUploadLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferPane, UploadOnTheUploadKeyOverATelnetLineKeepsEvery0xFF) {
    std::string sent = TelnetHardBytes(300000);
    testsupport::WriteFile(outgoing_ / "telnet.bin", sent);
    std::filesystem::create_directory(dir_ / "far");
    testsupport::TelnetServer server(
        {"/bin/sh", "-c", "echo ready-to-receive; rz -b -y; echo after-the-transfer $?; exec sleep 60"},
        (dir_ / "far").string(), (dir_ / "server.log").string());
    StartComm({"--tcp", server.Address(), "--telnet"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("ready-to-receive"); }));
    Key("C-]");
    Key("u");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files with"); }));
    Key("Enter");  // the default, "ZModem Send"
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files:"); }));
    tmux_.Run({"send-keys", "-t", "t", "-l", "telnet.bin"});
    Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("after-the-transfer"); }));
    EXPECT_TRUE(testsupport::ReadFile(dir_ / "far" / "telnet.bin") == sent);
    EXPECT_TRUE(ScreenHas("[ZModem Send: completed"));
    EXPECT_TRUE(ScreenHas("after-the-transfer 0"));
}

}  // namespace
