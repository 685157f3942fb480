// A hostile or broken sender on the line: random bytes, an oversized
// subpacket, a file header without its terminator, a command to run, a size
// no file has, an attention string meant for the user's shell. The
// receivers end in bounded time, send nothing of the sender's choosing
// back, run nothing and write nothing outside the receive directory.
#include "giomt/checksum.h"
#include "giomt/line.h"
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"
#include "testsupport/zmodem_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
