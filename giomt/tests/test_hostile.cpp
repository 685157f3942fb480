// A hostile or broken line: random bytes, an oversized subpacket, a file
// header without its terminator. The receivers end with a failure in
// bounded time and write nothing outside the receive directory.
#include "giomt/checksum.h"
#include "giomt/line.h"
#include "giomt/session.h"
#include "giomt/zmodem_link.h"
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

// Writes what the sending side of the test produces, then hangs up.
void Feed(int fd, const std::vector<uint8_t>& bytes) {
    giomt::PrepareCrcTables();
    giomt::Line line(fd, fd, 0);
    ASSERT_TRUE(line.Prepare());
    line.Put(bytes.data(), bytes.size());
    line.Flush();
    // Hanging up at once would take the unread bytes with it: read the
    // receiver's answers for a while first.
    int64_t until = NowMs() + 1500;
    while (NowMs() < until)
        if (line.Fill(100)) line.Consume(line.Available());
}

// A sender's side of a Zmodem session, written out in one go: a file
// header, a frame of data in subpackets of at most packet bytes, and, when
// complete, the end of the file and of the session.
std::vector<uint8_t> ZmodemFrames(const std::vector<uint8_t>& fileInfo, size_t dataLength, bool crc32 = true,
                                  size_t packet = 1 << 20, bool complete = false) {
    giomt::PrepareCrcTables();
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::vector<uint8_t> out;
    {
        giomt::Line line(fds[0], fds[1], 0);
        EXPECT_TRUE(line.Prepare());  // non-blocking, so reading back stops when the pipe is empty
        XferParams params{};
        giomt::Session session(&params, line);
        giomt::ZLink link(session);
        link.crc32 = crc32;
        link.SendBinary(giomt::ZHeader::Flags(giomt::z::FILE, giomt::z::CBIN));
        link.SendData(fileInfo.data(), fileInfo.size(), giomt::z::CRCW);
        link.SendBinary(giomt::ZHeader::At(giomt::z::DATA, 0));
        std::vector<uint8_t> data = RandomBytes(dataLength, 5);
        for (size_t at = 0; at < data.size(); at += packet) {
            size_t n = std::min(packet, data.size() - at);
            link.SendData(data.data() + at, n,
                          at + n == data.size() && complete ? giomt::z::CRCE : giomt::z::CRCG);
        }
        if (complete) {
            link.SendBinary(giomt::ZHeader::At(giomt::z::EOF_, static_cast<uint32_t>(data.size())));
            link.SendHex(giomt::ZHeader::At(giomt::z::FIN, 0));
            line.Put('O');
            line.Put('O');
        }
        EXPECT_TRUE(line.Flush());
        uint8_t chunk[4096];
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + n);
    }
    close(fds[0]);
    close(fds[1]);
    return out;
}

struct HostileCase {
    const char* name;
    Kind kind;
    std::vector<uint8_t> (*bytes)();
    int expectedCode;  // 0: any error will do
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class GiomtHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GiomtHostile, ReceiverFailsCleanly) {
    const HostileCase& c = GetParam();
    TempDir dir;
    std::string dst = dir / "dst";
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    PtyPair pty;
    std::vector<uint8_t> bytes = c.bytes();
    std::thread feeder([&] {
        Feed(pty.master(), bytes);
        pty.CloseMaster();
    });
    Recorder recorder;
    XferParams params = recorder.Params(pty.slave(), 0);
    int64_t start = NowMs();
    std::string target = c.kind == Kind::Xmodem ? dst + "/x" : dst;
    bool ok = RunKit(c.kind, false, {}, target, params);
    feeder.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(recorder.Saw(XferStatusFailed));
    EXPECT_LT(NowMs() - start, 30000);
    if (c.expectedCode) {
        EXPECT_TRUE(recorder.Saw(c.expectedCode));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "dst");
}

const HostileCase Cases[] = {
    {"GarbageToZmodem", Kind::Zmodem, [] { return RandomBytes(200000, 41); }, 0},
    {"GarbageToYmodem", Kind::Ymodem, [] { return RandomBytes(200000, 42); }, 0},
    {"GarbageToXmodem", Kind::Xmodem, [] { return RandomBytes(200000, 43); }, 0},
    {"OversizedSubpacket", Kind::Zmodem,
     [] {
         std::vector<uint8_t> info = {'a', 0, '9', '9', '9', '9', '9', 0};
         return ZmodemFrames(info, 20000);
     },
     XferStatusSubpacketTooLong},
    {"UnterminatedHostileName", Kind::Zmodem,
     [] {
         std::string name(3000, 'A');
         name = "../../" + name;
         return ZmodemFrames(std::vector<uint8_t>(name.begin(), name.end()), 100);
     },
     XferStatusCantOpen},
};

INSTANTIATE_TEST_SUITE_P(Line, GiomtHostile, ::testing::ValuesIn(Cases), testsupport::ParamName());

// The CRC-16 form of subpackets (sent when a receiver cannot do CRC-32),
// read by the kit's receiver.
TEST(GiomtScriptedSender, Crc16SubpacketsArrive) {
    TempDir dir;
    std::string dst = dir / "dst";
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    const size_t size = 50000;
    std::string info =
        std::string("sixteen") + '\0' + std::to_string(size) + " 0 100644 0 1 " + std::to_string(size);
    info += '\0';
    PtyPair pty;
    std::vector<uint8_t> bytes =
        ZmodemFrames(std::vector<uint8_t>(info.begin(), info.end()), size, false, 1024, true);
    std::thread feeder([&] {
        Feed(pty.master(), bytes);
        pty.CloseMaster();
    });
    Recorder recorder;
    XferParams params = recorder.Params(pty.slave(), 0);
    EXPECT_TRUE(RunKit(Kind::Zmodem, false, {}, dst, params));
    feeder.join();
    EXPECT_TRUE(ReadBytes(dst + "/sixteen") == RandomBytes(size, 5));
}

}  // namespace
