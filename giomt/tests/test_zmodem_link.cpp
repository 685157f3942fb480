// The Zmodem framing on its own, over a socket pair: a header sent in any
// encoding reads back as it was sent, whatever bytes it holds; the cancel
// sequence ends a read wherever it comes; and a line of garbage ends a read
// once the garbage limit is passed.
#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "giomt/zmodem_link.h"
#include "testsupport/param_name.h"

using namespace giomt;

namespace {

constexpr size_t kGarbageLimit = 256 * 1024;  // bytes before a header that a read still passes over

// One side of the line.
struct LinkEnd {
    explicit LinkEnd(int fd) : line(fd, fd, 115200), session(&params, line), link(session) { line.Prepare(); }
    XferParams params{};
    Line line;
    Session session;
    ZLink link;
};

class ZLinkPair : public ::testing::Test {
protected:
    ZLinkPair() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
        sender = std::make_unique<LinkEnd>(fds_[0]);
        receiver = std::make_unique<LinkEnd>(fds_[1]);
    }
    ~ZLinkPair() override {
        if (feeder_.joinable()) feeder_.join();
        sender.reset();
        receiver.reset();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    void SetUp() override { ASSERT_TRUE(sender && receiver); }

    // Raw bytes towards the receiver, from a thread of their own, so that a
    // feed larger than the socket holds never blocks the test.
    void Feed(std::string bytes) {
        feeder_ = std::thread([fd = fds_[0], bytes = std::move(bytes)] {
            for (size_t at = 0; at < bytes.size();) {
                pollfd p{fd, POLLOUT, 0};
                if (poll(&p, 1, 5000) <= 0) return;
                ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
                if (put > 0) at += static_cast<size_t>(put);
            }
        });
    }
    int Read(ZHeader& header, int timeoutMs = 5000) { return receiver->link.ReadHeader(header, timeoutMs); }

    int fds_[2] = {-1, -1};
    std::unique_ptr<LinkEnd> sender, receiver;

private:
    std::thread feeder_;
};

// The bytes SendHex puts on a line for this header.
std::string HexHeaderBytes(const ZHeader& header) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return "";
    {
        LinkEnd end(fds[0]);
        end.link.SendHex(header);
    }
    std::string bytes(64, '\0');
    ssize_t got = read(fds[1], bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    close(fds[0]);
    close(fds[1]);
    return bytes;
}

struct Encoding {
    const char* name;
    void (*send)(ZLink& link, const ZHeader& header);
    bool crc32;  // what the receiver should see
};

const Encoding kEncodings[] = {
    {"Hex", [](ZLink& link, const ZHeader& header) { link.SendHex(header); }, false},
    {"Binary",
     [](ZLink& link, const ZHeader& header) {
         link.crc32 = false;
         link.SendBinary(header);
         link.Flush();
     },
     false},
    {"Binary32",
     [](ZLink& link, const ZHeader& header) {
         link.crc32 = true;
         link.SendBinary(header);
         link.Flush();
     },
     true},
};

class ZLinkHeaders : public ZLinkPair, public ::testing::WithParamInterface<Encoding> {};

TEST_P(ZLinkHeaders, ReadBackAsSent) {
    const ZHeader headers[] = {
        ZHeader::At(z::RPOS, 0),
        ZHeader::At(z::DATA, 0x11189313),  // XON, DLE, XOFF with parity, XOFF: all escaped
        ZHeader::At(z::FILE, 0xFFFFFFFF),
        ZHeader::Flags(z::RINIT, z::CANFC32 | z::ESCCTL | z::CANFDX, 0x0D),
        ZHeader::At(z::EOF_, 0x7F2A4018),  // DEL, '*', '@', CAN
    };
    for (const ZHeader& sent : headers) {
        GetParam().send(sender->link, sent);
        ZHeader got;
        ASSERT_EQ(Read(got), sent.type) << "position " << sent.Position();
        EXPECT_EQ(got.Position(), sent.Position());
        EXPECT_EQ(got.crc32, GetParam().crc32);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ZLinkHeaders, ::testing::ValuesIn(kEncodings), testsupport::ParamName());

TEST_F(ZLinkPair, ADamagedHeaderIsABadCheck) {
    std::string bytes = HexHeaderBytes(ZHeader::At(z::RPOS, 7));
    ASSERT_EQ(bytes.substr(0, 4),
              "**\x18"
              "B");
    bytes[4 + 2 * 5 + 1] ^= 1;  // the last digit of the check
    Feed(bytes);
    ZHeader got;
    EXPECT_EQ(Read(got), ZLink::BadCrc);
}

struct CancelCase {
    const char* name;
    std::string bytes;
    int result;
};

const CancelCase kCancelCases[] = {
    {"FiveCans", std::string(5, '\x18'), ZLink::Cancelled},
    {"FiveCansAfterNoise", "noise" + std::string(5, '\x18'), ZLink::Cancelled},
    {"InsideABinaryHeader",
     "*\x18"
     "A\x04" +
         std::string(5, '\x18'),
     ZLink::Cancelled},
    {"FourCansAreNoCancel", std::string(4, '\x18'), ZLink::Timeout},
    {"ABrokenRunIsNoCancel", "\x18\x18\x18x\x18\x18", ZLink::Timeout},
};

class ZLinkCancel : public ZLinkPair, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ZLinkCancel, EndsTheReadOnlyWhenWhole) {
    Feed(GetParam().bytes);
    ZHeader got;
    EXPECT_EQ(Read(got, 300), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ZLinkCancel, ::testing::ValuesIn(kCancelCases), testsupport::ParamName());

TEST_F(ZLinkPair, AHeaderAfterGarbageUpToTheLimitIsFound) {
    Feed(std::string(kGarbageLimit, 'x') + HexHeaderBytes(ZHeader::At(z::RPOS, 42)));
    ZHeader got;
    ASSERT_EQ(Read(got), z::RPOS);
    EXPECT_EQ(got.Position(), 42u);
}

TEST_F(ZLinkPair, GarbagePastTheLimitEndsTheRead) {
    Feed(std::string(kGarbageLimit + 1, 'x'));
    ZHeader got;
    EXPECT_EQ(Read(got), ZLink::Garbage);
}

}  // namespace
