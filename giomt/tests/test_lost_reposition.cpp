// A ZRPOS damaged on its way back leaves the receiver waiting for a header
// while the sender streams on. Once the line has damaged data, the kit's
// sender asks the receiver where it stands as soon as an acknowledgement is
// late (a few bytes again under a header of their own, which the receiver
// answers with its ZRPOS), instead of after the receiver's own time-out (rz
// waits 10 s). The receiver here is scripted with the kit's framing, behind
// a paced line.
#include "giomt/checksum.h"
#include "giomt/zmodem_link.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace giomt;
using namespace testsupport;

namespace {

constexpr uint32_t LineBytesPerSecond = 11520;  // 115200 bit/s
constexpr int ReceiversTimeOutMs = 10000;       // rz's wait for a header
constexpr int SocketBuffer = 4096;

// A receiver driven step by step by the test.
struct ScriptedReceiver {
    explicit ScriptedReceiver(int fd) : line(fd, fd, 115200), session(&params, line), link(session) {
        PrepareCrcTables();
        line.Prepare();
    }
    XferParams params{};
    Line line;
    Session session;
    ZLink link;
    std::vector<uint8_t> file;  // what arrived in order
    std::vector<uint8_t> buffer = std::vector<uint8_t>(8192);

    int Header(ZHeader& header, int timeoutMs = ReceiversTimeOutMs) {
        return link.ReadHeader(header, timeoutMs);
    }

    // Takes the subpackets of a frame that starts where the file stands,
    // acknowledging as asked, until the frame ends or `until` bytes are in.
    // False on a damaged or misplaced frame.
    bool TakeFrame(const ZHeader& header, size_t until) {
        if (header.Position() != file.size()) return false;
        while (file.size() < until) {
            size_t length = 0;
            int end = link.ReadData(buffer.data(), buffer.size(), length, header.crc32, ReceiversTimeOutMs);
            if (end < 0) return false;
            file.insert(file.end(), buffer.begin(), buffer.begin() + static_cast<long>(length));
            if (end == z::CRCQ || end == z::CRCW) link.SendHex(ZHeader::At(z::ACK, Position()));
            if (end == z::CRCE || end == z::CRCW) break;
        }
        return true;
    }
    // Headers and frames until `until` bytes are in (or the file's end).
    bool TakeUntil(size_t until, bool& atEnd) {
        atEnd = false;
        while (file.size() < until) {
            ZHeader h;
            int type = Header(h);
            if (type == z::EOF_) {
                // One sent before our ZRPOS reached the sender is passed over.
                atEnd = h.Position() == file.size();
                if (atEnd) return true;
                continue;
            }
            if (type != z::DATA || !TakeFrame(h, until)) return false;
        }
        return true;
    }
    uint32_t Position() const { return static_cast<uint32_t>(file.size()); }
    void Reposition() { link.SendHex(ZHeader::At(z::RPOS, Position())); }
};

// Two connected sockets with small buffers, as a serial line has: little is
// in flight.
struct SmallSocketPair {
    SmallSocketPair() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) return;
        for (int end : fd)
            for (int option : {SO_SNDBUF, SO_RCVBUF})
                setsockopt(end, SOL_SOCKET, option, &SocketBuffer, sizeof SocketBuffer);
    }
    ~SmallSocketPair() {
        for (int end : fd)
            if (end >= 0) close(end);
    }
    int fd[2] = {-1, -1};
};

struct LostCase {
    const char* name;
    size_t lostAt;  // the receiver stops taking data here
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class GiomtLostReposition : public ::testing::TestWithParam<LostCase> {};

// In the stream the sender runs into its window; near the end it sends ZEOF,
// which a receiver that waits for data passes over.
TEST_P(GiomtLostReposition, TheReceiverIsAskedBeforeItsOwnTimeOut) {
    TempDir dir;
    const size_t size = 96 << 10;
    std::vector<uint8_t> data = RandomBytes(size, 33);
    WriteFile(dir / "data", data);
    SmallSocketPair near, far;
    ASSERT_TRUE(near.fd[0] >= 0 && far.fd[0] >= 0);
    int status = -1;
    bool senderEnded = false;
    {
        auto relay = std::make_unique<NoisyRelay>(near.fd[1], far.fd[1], 0.0, 0.0, 1, LineBytesPerSecond);
        ScriptedReceiver receiver(far.fd[0]);
        Child sender({Bin("giomt"), "send", "--protocol", "zedzap", "data"},
                     {dir.path(), dir / "sender.log", near.fd[0], -1, 0});

        ZHeader h;
        ASSERT_EQ(receiver.Header(h), z::RQINIT);
        receiver.link.SendHex(ZHeader::Flags(z::RINIT, z::CANFDX | z::CANOVIO | z::CANFC32));
        int type;
        while ((type = receiver.Header(h)) == z::RQINIT) continue;  // more than one may come
        ASSERT_EQ(type, z::FILE);
        size_t length = 0;
        ASSERT_EQ(receiver.link.ReadData(receiver.buffer.data(), receiver.buffer.size(), length, h.crc32,
                                         ReceiversTimeOutMs),
                  z::CRCW);
        receiver.Reposition();

        // Some data, then a subpacket taken as damaged: the line has shown errors.
        bool atEnd = false;
        ASSERT_TRUE(receiver.TakeUntil(8 << 10, atEnd));
        receiver.Reposition();
        // Some more, then the next damaged subpacket's ZRPOS is lost: the
        // receiver takes nothing but a header from now on.
        ASSERT_TRUE(receiver.TakeUntil(GetParam().lostAt, atEnd));
        int64_t lostAt = testsupport::NowMs();
        while ((type = receiver.Header(h)) == z::EOF_) continue;
        ASSERT_EQ(type, z::DATA) << "no question from the sender within " << ReceiversTimeOutMs << " ms";
        EXPECT_LT(testsupport::NowMs() - lostAt, ReceiversTimeOutMs);
        // The question repeats bytes from past where the receiver stands;
        // never none (rz keeps an empty subpacket ahead of it and later
        // loops on it for ever).
        EXPECT_GT(h.Position(), receiver.Position());
        size_t asked = 0;
        ASSERT_EQ(receiver.link.ReadData(receiver.buffer.data(), receiver.buffer.size(), asked, h.crc32,
                                         ReceiversTimeOutMs),
                  z::CRCW);
        ASSERT_GT(asked, 0u);
        ASSERT_LE(h.Position() + asked, size);
        EXPECT_TRUE(std::equal(receiver.buffer.begin(), receiver.buffer.begin() + static_cast<long>(asked),
                               data.begin() + h.Position()));

        // The receiver answers it, and the rest arrives.
        receiver.Reposition();
        ASSERT_TRUE(receiver.TakeUntil(size + 1, atEnd));
        ASSERT_TRUE(atEnd);
        receiver.link.SendHex(ZHeader::Flags(z::RINIT, z::CANFDX | z::CANOVIO | z::CANFC32));
        ASSERT_EQ(receiver.Header(h), z::FIN);
        receiver.link.SendHex(ZHeader::At(z::FIN, 0));
        senderEnded = sender.Wait(30000, status);
        EXPECT_TRUE(receiver.file == data);
    }
    EXPECT_TRUE(senderEnded);
    EXPECT_EQ(status, 0) << ReadFile(dir / "sender.log");
}

const LostCase LostCases[] = {
    {"InTheStream", 24 << 10},
    {"BeforeTheEnd", 88 << 10},
};

INSTANTIATE_TEST_SUITE_P(Scripted, GiomtLostReposition, ::testing::ValuesIn(LostCases), ParamName());

}  // namespace
