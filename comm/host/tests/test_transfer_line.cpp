// The line a module gets for a transfer on a TCP line: a socket pair, or a
// pseudo-terminal for a program that needs one, relayed to the connection
// (through the telnet layer on a telnet line). The far end of the "TCP"
// connection is the test's end of a socket pair; C-Kermit runs on both ends
// of a real one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "byte_string.h"
#include "host/lines/telnet_filter.h"
#include "host/transfers/transfer_line.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/telnet_server.h"
#include "testsupport/temp_dir.h"

using namespace host;

namespace {

using T = TelnetFilter;

const std::string ZmodemStart =
    "**\x18"
    "B00";

// Reads until `count` bytes came or nothing more comes for a while.
std::string ReadSome(int fd, std::size_t count, int timeoutMs = 5000) {
    std::string bytes;
    char chunk[4096];
    pollfd p{fd, POLLIN, 0};
    while (bytes.size() < count && poll(&p, 1, timeoutMs) > 0) {
        ssize_t n = read(fd, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

void WriteAll(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

using Kind = TransferLine::Setup::Kind;

struct RelayCase {
    const char* name;
    bool telnet;
    bool terminal;
    Kind kind = Kind::Socket;
};

void PrintTo(const RelayCase& c, std::ostream* out) { *out << c.name; }

class TransferLineRelay : public ::testing::TestWithParam<RelayCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, net_), 0);
        fcntl(net_[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        for (int fd : net_)
            if (fd >= 0) close(fd);
    }
    int net_[2] = {-1, -1};  // the session's connection, and its far end
    TelnetFilter filter_;
};

// Both ways, the module sees the data and the far end the line's bytes;
// what the session took for the transfer comes first; at the end the
// module's last bytes still go out and what it left unread comes back.
TEST_P(TransferLineRelay, CarriesBothWaysAndGivesBackWhatTheModuleLeft) {
    const RelayCase& c = GetParam();
    std::string error;
    auto line =
        TransferLine::Open({net_[0], c.kind, c.telnet ? &filter_ : nullptr, c.terminal, ZmodemStart}, error);
    ASSERT_TRUE(line) << error;
    int port = line->Port();
    ASSERT_NE(port, net_[0]);
    EXPECT_EQ(isatty(port) != 0, c.terminal);

    std::string far = "a" + Bytes({0xFF, 0xFF}) + "b";
    std::string module = "a" + Bytes({0xFF}) + "b";
    if (c.telnet) {
        // A request in the stream is answered on the line and never reaches the module.
        WriteAll(net_[1], Bytes({T::IAC, T::DO, T::OptBinary}));
        EXPECT_EQ(ReadSome(net_[1], 3), Bytes({T::IAC, T::WILL, T::OptBinary}));
    } else {
        far = module = "a" + Bytes({0xFF, 0xFF}) + "b";
    }
    WriteAll(net_[1], far);
    EXPECT_EQ(ReadSome(port, ZmodemStart.size() + module.size()), ZmodemStart + module);

    std::string sent = "x" + Bytes({0xFF}) + "y\r";
    WriteAll(port, sent);
    EXPECT_EQ(ReadSome(net_[1], c.telnet ? 5 : 4), c.telnet ? "x" + Bytes({0xFF, 0xFF}) + "y\r" : sent);

    // The module's last word, and the far end's next output that it never read.
    WriteAll(port, "OO");
    WriteAll(net_[1], "login: ");
    ASSERT_EQ(ReadSome(net_[1], 2), "OO");
    // Either the relay had it, or it is still on the line for the session.
    EXPECT_EQ(line->Finish() + ReadSome(net_[0], 7, 100), "login: ");
    if (c.telnet) {
        // BINARY, agreed during the transfer, holds for the session too.
        std::string out;
        filter_.ToLine("\r", 1, out);
        EXPECT_EQ(out, "\r");
    }
}

// A far end that hangs up mid-transfer: the module reads what it said and
// then the end of its line, rather than waiting out its time-outs.
TEST_P(TransferLineRelay, TheFarEndHangingUpClosesTheModulesLine) {
    const RelayCase& c = GetParam();
    std::string error;
    auto line = TransferLine::Open({net_[0], c.kind, c.telnet ? &filter_ : nullptr, c.terminal, ""}, error);
    ASSERT_TRUE(line) << error;
    WriteAll(net_[1], "bye");
    close(net_[1]);
    net_[1] = -1;
    EXPECT_EQ(ReadSome(line->Port(), 3), "bye");
    pollfd p{line->Port(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char byte;
    EXPECT_LE(read(line->Port(), &byte, 1), 0);
    EXPECT_EQ(line->Finish(), "");
}

const RelayCase RelayCases[] = {
    {"TelnetThroughSocketPair", true, false},
    {"TelnetThroughPseudoTerminal", true, true},
    {"PlainTcpThroughPseudoTerminal", false, true},
    // The session's end of the socket pair stands in for a program's pseudo-terminal master.
    {"ProgramLineThroughPseudoTerminal", false, true, Kind::ProgramMaster},
};

INSTANTIATE_TEST_SUITE_P(Lines, TransferLineRelay, ::testing::ValuesIn(RelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransferLine, OtherLinesAreHandedAsTheyAre) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    struct {
        Kind kind;
        bool terminal;
    } cases[] = {
        {Kind::Device, true}, {Kind::Device, false}, {Kind::ProgramMaster, false}, {Kind::Socket, false}};
    for (const auto& c : cases) {
        std::string error;
        auto line = TransferLine::Open({pair[0], c.kind, nullptr, c.terminal, "dropped"}, error);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->Port(), pair[0]);
        EXPECT_EQ(line->Finish(), "");
    }
    EXPECT_EQ(fcntl(pair[0], F_GETFD), FD_CLOEXEC);  // still the session's
    close(pair[0]);
    close(pair[1]);
}

// C-Kermit takes no socket as its line (nor a pseudo-terminal's master): through the pseudo-terminal it
// receives a file full of 0xFF bytes from a kermit on the far end of a telnet
// connection, byte for byte.
TEST(TransferLine, KermitReceivesThroughThePseudoTerminalOverTelnet) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "far");
    std::filesystem::create_directory(dir / "down");
    std::string sent;
    for (int i = 0; i < 60000; ++i) sent.push_back(static_cast<char>(i % 3 == 0 ? 0xFF : i));
    testsupport::WriteFile(dir / "far" / "ff.bin", sent);
    testsupport::TelnetServer server({"kermit", "-l", "0", "-i", "-s", "ff.bin"}, (dir / "far").string(),
                                     (dir / "server.log").string());

    addrinfo* address = nullptr;
    ASSERT_EQ(getaddrinfo("127.0.0.1", server.Address().substr(10).c_str(), nullptr, &address), 0);
    int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(connection, address->ai_addr, address->ai_addrlen), 0);
    freeaddrinfo(address);
    fcntl(connection, F_SETFL, O_NONBLOCK);
    TelnetFilter filter;
    std::string error;
    auto line =
        TransferLine::Open({connection, Kind::Socket, &filter, ModuleNeedsTerminal("CKermit"), ""}, error);
    ASSERT_TRUE(line) << error;
    {
        testsupport::Child kermit(
            {"kermit", "-l", "3", "-i", "-r"},
            {(dir / "down").string(), (dir / "kermit.log").string(), -1, line->Port(), 0});
        int status = -1;
        ASSERT_TRUE(kermit.Wait(60000, status)) << testsupport::ReadFile(dir / "server.log") << "\n---\n"
                                                << testsupport::ReadFile(dir / "kermit.log");
        EXPECT_EQ(status, 0);
    }
    line->Finish();
    EXPECT_TRUE(testsupport::ReadFile(dir / "down" / "ff.bin") == sent);
    EXPECT_EQ(server.WaitForProgram(10000), 0);
    close(connection);
}

}  // namespace
