// A hostile or broken sender on the line: random bytes, an oversized
// subpacket, a file header without its terminator, a command to run, a size
// no file has, an attention string meant for the user's shell, and a sender
// that goes on past the size it announced. The receivers end in bounded
// time, send nothing of the sender's choosing back, run nothing and write
// nothing outside the receive directory.
#include "giomt/checksum.h"
#include "giomt/file_header.h"
#include "giomt/line.h"
#include "giomt/partial_mark.h"
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"
#include "testsupport/zmodem_frames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

// Writes what the sending side of the test produces, then reads the
// receiver's answers for a while (hanging up at once would take the unread
// bytes with it) and returns them.
std::string Feed(int fd, const std::vector<uint8_t>& bytes) {
    giomt::PrepareCrcTables();
    giomt::Line line(fd, fd, 0);
    std::string answers;
    if (!line.Prepare()) return answers;
    line.Put(bytes.data(), bytes.size());
    line.Flush();
    int64_t until = NowMs() + 1500;
    while (NowMs() < until)
        if (line.Fill(100)) {
            answers.append(reinterpret_cast<const char*>(line.Data()), line.Available());
            line.Consume(line.Available());
        }
    return answers;
}

// The receiver in a directory of its own against bytes fed from the other
// end of a pseudo-terminal.
struct FedReceiver {
    TempDir dir;
    std::string dst = dir / "dst";
    Recorder recorder;
    std::string answers;  // what the receiver said
    bool ok = false;

    FedReceiver() { mkdir(dst.c_str(), 0755); }
    void Run(Kind kind, const std::vector<uint8_t>& bytes) {
        PtyPair pty;
        std::thread feeder([&] {
            answers = Feed(pty.master(), bytes);
            pty.CloseMaster();
        });
        XferParams params = recorder.Params(pty.slave(), 0);
        ok = RunKit(kind, false, {}, kind == Kind::Xmodem ? dst + "/x" : dst, params);
        feeder.join();
    }
};

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

struct HostileCase {
    const char* name;
    Kind kind;
    std::vector<uint8_t> (*bytes)(const std::string& dir);
    int expectedCode;          // 0: any error will do
    const char* neverCreated;  // a file the receiver must not make ("": any partial file may stay)
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class GiomtHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GiomtHostile, ReceiverFailsCleanly) {
    const HostileCase& c = GetParam();
    FedReceiver receiver;
    int64_t start = NowMs();
    receiver.Run(c.kind, c.bytes(receiver.dir.path()));
    EXPECT_FALSE(receiver.ok);
    EXPECT_TRUE(receiver.recorder.Saw(XferStatusFailed));
    EXPECT_LT(NowMs() - start, 30000);
    if (c.expectedCode) {
        EXPECT_TRUE(receiver.recorder.Saw(c.expectedCode));
    }
    for (const auto& entry : std::filesystem::directory_iterator(receiver.dir.path()))
        EXPECT_EQ(entry.path().filename(), "dst");
    if (*c.neverCreated) {
        EXPECT_FALSE(Exists(receiver.dst + "/" + c.neverCreated));
    }
}

const HostileCase Cases[] = {
    {"GarbageToZmodem", Kind::Zmodem, [](const std::string&) { return RandomBytes(200000, 41); }, 0, ""},
    {"GarbageToYmodem", Kind::Ymodem, [](const std::string&) { return RandomBytes(200000, 42); }, 0, ""},
    {"GarbageToXmodem", Kind::Xmodem, [](const std::string&) { return RandomBytes(200000, 43); }, 0, ""},
    {"OversizedSubpacket", Kind::Zmodem,
     [](const std::string&) {
         ZmodemFrames frames;
         frames.File("a", 99999).Data(0, RandomBytes(20000, 5), 1 << 20, true);
         return frames.bytes;
     },
     XferStatusSubpacketTooLong, ""},
    {"UnterminatedHostileName", Kind::Zmodem,
     [](const std::string&) {
         ZmodemFrames frames;
         frames.FileHeader(Text("../../" + std::string(3000, 'A'))).Data(0, RandomBytes(100, 5), 1024, true);
         return frames.bytes;
     },
     XferStatusCantOpen, ""},
    // ZCOMMAND: answered as done, and never run.
    {"CommandIsNotRun", Kind::Zmodem,
     [](const std::string& dir) {
         ZmodemFrames frames;
         frames.Command("touch " + dir + "/PWNED");
         return frames.bytes;
     },
     0, ""},
    // Zmodem's positions are 32 bits: a larger file cannot arrive whole.
    {"SizeOfTwoToTheSixtyThird", Kind::Zmodem,
     [](const std::string&) {
         ZmodemFrames frames;
         frames.File("big", 1ull << 63).Data(0, RandomBytes(1000, 5)).End(1000);
         return frames.bytes;
     },
     XferStatusCantChangeSize, "big"},
};

INSTANTIATE_TEST_SUITE_P(Line, GiomtHostile, ::testing::ValuesIn(Cases), testsupport::ParamName());

// The attention string of a sender's ZSINIT would be typed into whatever
// reads the line: on a terminal session that is the user's shell. The
// receiver takes the ZSINIT and never sends the string, also when a damaged
// packet makes it ask the sender again (ZRPOS), and the file arrives.
TEST(GiomtAttention, TheSendersAttentionStringNeverReachesTheLine) {
    auto data = RandomBytes(5000, 21);
    ZmodemFrames frames;
    frames.Start()
        .Init("\x15touch PWNED\r")
        .File("note", data.size())
        .Damaged(0, 1024)
        .Data(0, data)
        .End(5000);
    FedReceiver receiver;
    receiver.Run(Kind::Zmodem, frames.bytes);
    EXPECT_TRUE(receiver.ok);
    EXPECT_TRUE(receiver.recorder.Saw(XferStatusCrcError));
    EXPECT_TRUE(ReadBytes(receiver.dst + "/note") == data);
    EXPECT_EQ(receiver.answers.find("PWNED"), std::string::npos);
    EXPECT_EQ(receiver.answers.find('\x15'), std::string::npos);
}

// The CRC-16 form of subpackets (sent when a receiver cannot do CRC-32),
// read by the kit's receiver.
TEST(GiomtScriptedSender, Crc16SubpacketsArrive) {
    const size_t size = 50000;
    ZmodemFrames frames(false);
    frames.File("sixteen", size).Data(0, RandomBytes(size, 5)).End(size);
    FedReceiver receiver;
    receiver.Run(Kind::Zmodem, frames.bytes);
    EXPECT_TRUE(receiver.ok);
    EXPECT_TRUE(ReadBytes(receiver.dst + "/sixteen") == RandomBytes(size, 5));
}

// A sender that announces a file of 100 bytes and then sends on, one chunk
// after the other, until the receiver cancels or 64 MiB have gone out.
constexpr uint64_t Announced = 100;
constexpr uint64_t LyingLimit = 64 << 20;

struct LyingSender {
    uint64_t sent = 0;
    std::string heard;  // the receiver's answers
    bool Cancelled() const { return heard.find(std::string(5, '\x18')) != std::string::npos; }
};

LyingSender SendPastTheEnd(int fd, const std::function<std::vector<uint8_t>(size_t chunk)>& chunkAt) {
    LyingSender sender;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto hear = [&] {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) sender.heard.append(buffer, n);
    };
    int64_t until = NowMs() + 30000;
    for (size_t i = 0; sender.sent < LyingLimit && !sender.Cancelled() && NowMs() < until; ++i) {
        std::vector<uint8_t> chunk = chunkAt(i);
        for (size_t at = 0; at < chunk.size() && !sender.Cancelled() && NowMs() < until;) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            poll(&p, 1, 100);
            hear();
            if (p.revents & POLLOUT) {
                ssize_t put = write(fd, chunk.data() + at, chunk.size() - at);
                if (put > 0) {
                    at += static_cast<size_t>(put);
                    sender.sent += static_cast<uint64_t>(put);
                }
            }
            if (p.revents & (POLLHUP | POLLERR)) return sender;
        }
    }
    // What the receiver says while it stops.
    for (int64_t quiet = NowMs() + 500; NowMs() < quiet;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) hear();
    }
    return sender;
}

std::vector<uint8_t> ChunkData(size_t chunk) { return RandomBytes(1024, 60 + static_cast<uint32_t>(chunk)); }

// Zmodem: the file header, then subpackets of a frame that never ends.
std::vector<uint8_t> ZmodemChunk(size_t chunk) {
    ZmodemFrames frames;
    if (chunk == 0)
        frames.File("grows", Announced).Data(0, ChunkData(0), 1024, true);
    else
        frames.Subpackets(ChunkData(chunk), 1024, true);
    return frames.bytes;
}

// Ymodem: block 0 with the header, then 1K blocks, sent without waiting for
// their acknowledgements.
std::vector<uint8_t> YmodemBlock(uint8_t start, uint8_t number, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> block(3 + data.size());
    block[0] = start;
    block[1] = number;
    block[2] = static_cast<uint8_t>(~number);
    std::copy(data.begin(), data.end(), block.begin() + 3);
    uint16_t crc = giomt::Crc16Of(data.data(), data.size());
    block.push_back(static_cast<uint8_t>(crc >> 8));
    block.push_back(static_cast<uint8_t>(crc));
    return block;
}

std::vector<uint8_t> YmodemChunk(size_t chunk) {
    if (chunk > 0) return YmodemBlock(0x02, static_cast<uint8_t>(chunk), ChunkData(chunk - 1));
    std::string header = std::string("grows") + '\0' + std::to_string(Announced) + " 0 100644";
    std::vector<uint8_t> data(header.begin(), header.end());
    data.resize(128, 0);
    return YmodemBlock(0x01, 0, data);
}

struct OverrunCase {
    const char* name;
    Kind kind;
    std::vector<uint8_t> (*chunkAt)(size_t);
    const char* stopHeard;  // what the receiver says before the cancel sequence ("" for none)
};

void PrintTo(const OverrunCase& c, std::ostream* out) { *out << c.name; }

class GiomtOverrun : public ::testing::TestWithParam<OverrunCase> {};

// Stopped soon after the announced size: the receiver cancels (Zmodem says
// ZFERR first), keeps only the bytes announced, marked as partial, and
// reports the transfer failed.
TEST_P(GiomtOverrun, ASenderPastItsAnnouncedSizeIsStopped) {
    const OverrunCase& c = GetParam();
    TempDir dir;
    std::string dst = dir / "dst";
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    PtyPair pty;
    LyingSender sender;
    std::thread lying([&] {
        sender = SendPastTheEnd(pty.master(), c.chunkAt);
        pty.CloseMaster();
    });
    Recorder recorder;
    XferParams params = recorder.Params(pty.slave(), 0);
    EXPECT_FALSE(RunKit(c.kind, false, {}, dst, params));
    lying.join();
    EXPECT_TRUE(sender.Cancelled()) << "the sender was never told to stop";
    EXPECT_LT(sender.sent, 4u << 20) << "the receiver took on past the announced size";
    size_t stop = sender.heard.find(c.stopHeard);
    EXPECT_NE(stop, std::string::npos);
    EXPECT_LT(stop, sender.heard.find(std::string(5, '\x18')));
    EXPECT_TRUE(recorder.Saw(XferStatusBlockMismatch));
    EXPECT_TRUE(recorder.Saw(XferStatusFailed));
    EXPECT_FALSE(recorder.Saw(XferStatusSucceeded));
    std::vector<uint8_t> first = ChunkData(0);
    EXPECT_TRUE(ReadBytes(dst + "/grows") == std::vector<uint8_t>(first.begin(), first.begin() + Announced));
    int fd = open((dst + "/grows").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    giomt::FileHeader offer;
    offer.sizeKnown = true;
    offer.size = Announced;
    EXPECT_TRUE(giomt::partial_mark::Matches(fd, offer)) << "the file is not marked partial";
    close(fd);
}

const OverrunCase OverrunCases[] = {
    {"Zmodem", Kind::Zmodem, ZmodemChunk,
     "**\x18"
     "B0c"},  // ZFERR
    {"Ymodem", Kind::Ymodem, YmodemChunk, ""},
};

INSTANTIATE_TEST_SUITE_P(LyingSender, GiomtOverrun, ::testing::ValuesIn(OverrunCases),
                         testsupport::ParamName());

}  // namespace
