// The m2zmodem adapter, started as the m2zmodem module starts it (its command
// line split into words, the line handed over as a descriptor), on a
// pseudo-terminal's slave against lrzsz on its master (through a socket, so
// that the peer's own flush at its end drops nothing): the files arrive
// intact under their own names, however odd, nothing in a name is ever run,
// and both ends finish.
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/program_run.h"
#include "testsupport/pty_pair.h"
#include "testsupport/socket_line.h"
#include "testsupport/temp_dir.h"
#include "xfer/external/argument_splitter.h"
#include "xfer/external/m2z_command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <csignal>
#include <unistd.h>

using namespace testsupport;
using namespace xfer_external;

namespace {

constexpr int kLimitMs = 60000;
constexpr int kLineDescriptor = 3;  // where Child hands the adapter its line

// The words come from the module's own command line builder and splitter, so the quoting of odd
// names is tested along with the transfer. The line's number in the words is the descriptor the
// adapter finds open: port 3 becomes "-u 3". An empty list of names suits a Zmodem receive, where
// the sender names the files.
std::vector<std::string> AdapterArgv(const char* protocol, uint8_t flags,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> argv = {Bin("m2zmodem")};
    for (std::string& word : SplitArguments(
             M2zCommandLine(FindM2zProtocol(protocol), kLineDescriptor, M2zSettings{0, flags}, names)))
        argv.push_back(std::move(word));
    return argv;
}

// A program in `dir`: the adapter given the line as its descriptor 3, a peer
// as its standard input and output.
ChildOptions AdapterIn(const TempDir& dir, int line) {
    ChildOptions options;
    options.cwd = dir.path().string();
    options.passFd = line;
    return options;
}
ChildOptions PeerIn(const TempDir& dir, int line) {
    ChildOptions options;
    options.cwd = dir.path().string();
    options.lineFd = line;
    return options;
}

struct TransferCase {
    const char* name;
    const char* protocol;
    bool adapter_sends;
    std::vector<std::string> files;  // sent by whichever end sends
    std::vector<std::string> peer;   // lrzsz; a sender is given the files, an Xmodem receiver the first
};

// The odd names hold a blank, a semicolon, a command substitution, a quote and a backslash, so a
// shell or a careless split anywhere on the way would change or run them. The Xmodem cases have
// one file each, as the protocol carries just one.
const TransferCase kTransfers[] = {
    {"ZmodemSendOddNames",
     "m2z-Zmodem Send",
     true,
     {"a b;touch x$(id).txt", "q\"uote\\", "plain.bin"},
     {"rz", "-y"}},
    {"XmodemSend", "m2z-Xmodem 1K Send", true, {"x.bin"}, {"rx"}},
    {"ZmodemReceive", "m2z-Zmodem Receive", false, {"a b;touch x$(id).txt", "plain.bin"}, {"sz"}},
    {"XmodemReceiveIntoNamedFile", "m2z-Xmodem Receive", false, {"named.bin"}, {"sx"}},
};

class AdapterTransfer : public ::testing::TestWithParam<TransferCase> {};

// Each end works in a directory of its own, so a file can reach the receiver's only over the line.
// The files are made in the sender's directory, both programs run to their end, and then the two
// directories are compared name by name.
TEST_P(AdapterTransfer, FilesArriveIntactAndNothingRuns) {
    const TransferCase& c = GetParam();
    TempDir sender_dir("m2z-send"), receiver_dir("m2z-receive");
    ASSERT_TRUE(sender_dir.Made() && receiver_dir.Made());
    const bool xmodem = std::string(c.protocol).find("Xmodem") != std::string::npos;
    // 4096 bytes fill whole Xmodem blocks, 32 of 128 bytes or 4 of 1024. The other files get
    // different sizes and seeds, 20000 bytes for the first and 20777 for the second, so swapped or
    // joined contents would show.
    for (size_t i = 0; i < c.files.size(); ++i)
        WriteFile(sender_dir / c.files[i],
                  RandomBytes(xmodem ? 4096 : 20000 + 777 * i, static_cast<uint32_t>(i)));

    PtyPair line;
    ASSERT_GE(line.master(), 0);
    std::vector<std::string> peer = c.peer;
    std::vector<std::string> adapter;
    if (c.adapter_sends) {
        adapter = AdapterArgv(c.protocol, kM2zQuiet, c.files);
        // rx has to be told where to store the file; rz takes the names from the sender.
        if (xmodem) peer.push_back(c.files.front());
    } else {
        peer.push_back("-q");
        peer.insert(peer.end(), c.files.begin(), c.files.end());
        // An Xmodem receive needs its target on the command line, while for Zmodem the list stays
        // empty and sz supplies the names.
        adapter =
            AdapterArgv(c.protocol, kM2zQuiet,
                        xmodem ? std::vector<std::string>{c.files.front()} : std::vector<std::string>{});
    }
    const TempDir& adapter_dir = c.adapter_sends ? sender_dir : receiver_dir;
    const TempDir& peer_dir = c.adapter_sends ? receiver_dir : sender_dir;
    SocketLine peer_line(line.master());
    ASSERT_GE(peer_line.PeerEnd(), 0);
    Child adapter_run(adapter, AdapterIn(adapter_dir, line.slave()));
    Child peer_run(peer, PeerIn(peer_dir, peer_line.PeerEnd()));
    // Both children hold their ends now. The test drops its own copies only after starting them,
    // so that they don't keep the line open once a program has gone.
    line.CloseSlave();
    peer_line.ClosePeerEnd();

    int adapter_status = -1, peer_status = -1;
    ASSERT_TRUE(adapter_run.Wait(kLimitMs, adapter_status));
    ASSERT_TRUE(peer_run.Wait(kLimitMs, peer_status));
    EXPECT_EQ(adapter_status, 0);
    EXPECT_EQ(peer_status, 0);
    for (const std::string& file : c.files) {
        const std::vector<uint8_t> sent = ReadBytes(sender_dir / file);
        std::vector<uint8_t> received = ReadBytes(receiver_dir / file);
        // A file that came too short is filled with zeros here, which the comparison with random
        // bytes still catches.
        if (xmodem) received.resize(sent.size());  // Xmodem pads the last block
        EXPECT_EQ(received, sent) << file;
    }
    // Had a shell run the odd name, "touch x$(id).txt" would have made a file whose name starts
    // with "x" and the output of id, such as "xuid=1000(...)". Both directories are searched,
    // since either program could have run it.
    for (const TempDir* dir : {&sender_dir, &receiver_dir})
        for (const auto& entry : std::filesystem::directory_iterator(dir->path()))
            EXPECT_NE(entry.path().filename().string().rfind("xuid", 0), 0u)
                << "a name was run: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, AdapterTransfer, ::testing::ValuesIn(kTransfers), ParamName());

// The peer holds the pseudo-terminal's master directly, without a socket between, so the line
// hangs up once the peer is dead and the test has closed its own copy.
TEST(AdapterTransfer, PeerThatDiesEndsTheAdapterWithAFailure) {
    TempDir dir("m2z-dies");
    ASSERT_TRUE(dir.Made());
    // 32 MiB are meant to keep the transfer going well past the 50 ms before the kill.
    WriteFile(dir / "big.bin", RandomBytes(32 << 20, 1));
    PtyPair line;
    ASSERT_GE(line.master(), 0);
    Child adapter(AdapterArgv("m2z-Zmodem Send", kM2zQuiet, {"big.bin"}), AdapterIn(dir, line.slave()));
    TempDir receiver("m2z-dies-rx");
    Child peer({"rz", "-q"}, PeerIn(receiver, line.master()));
    line.CloseSlave();
    int status = -1;
    usleep(50 * 1000);
    // SIGKILL cannot be caught, so rz has no chance to send a cancel and the adapter must notice
    // the loss by itself.
    peer.Signal(SIGKILL);
    ASSERT_TRUE(peer.Wait(kLimitMs, status));
    // Until this close the test's own master keeps the line up, and the adapter would meet silence
    // instead of a hangup.
    line.CloseMaster();
    ASSERT_TRUE(adapter.Wait(kLimitMs, status));
    EXPECT_NE(status, 0);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// No line is handed over in these runs, so the cases with "-u 3" expect the complaint about the
// arguments to come before the line is tried. "3x" must be refused as a whole, not read as 3. In
// ClosedLine the arguments are in order, and the error is the system's text for a descriptor that
// isn't open.
const RefusedCase kRefused[] = {
    {"NoLine", {"-prty", "0", "-s", "f"}, "m2zmodem: the line is not given (-u)\n"},
    {"LineNotANumber", {"-u", "3x", "-s", "f"}, "m2zmodem: -u needs a number, not 3x\n"},
    {"NoDirection", {"-u", "3", "f"}, "m2zmodem: neither -s nor -r is given\n"},
    {"UnknownProtocol", {"-u", "3", "-prot", "KERMIT", "-s", "f"}, "m2zmodem: unknown protocol KERMIT\n"},
    {"UnknownOption", {"-u", "3", "-zz", "-s", "f"}, "m2zmodem: unknown option -zz\n"},
    {"SendWithoutFiles", {"-u", "3", "-s"}, "m2zmodem: no file to send\n"},
    {"XmodemReceiveWithoutFile",
     {"-u", "3", "-prot", "XMODEM", "-r"},
     "m2zmodem: Xmodem needs the file to receive into\n"},
    {"ClosedLine", {"-u", "9", "-s", "f"}, "m2zmodem: line 9 cannot be used: Bad file descriptor\n"},
};

class AdapterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AdapterRefuses, WithItsReason) {
    std::vector<std::string> argv = {Bin("m2zmodem")};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ProgramResult result = RunProgram(argv, {.captureError = true});
    // Refused arguments have their own exit status, 2, and the error output must match to the last
    // newline, so anything else printed there fails the test too.
    EXPECT_EQ(result.ExitCode(), 2);
    EXPECT_EQ(result.err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, AdapterRefuses, ::testing::ValuesIn(kRefused), ParamName());

}  // namespace
