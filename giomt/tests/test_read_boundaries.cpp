// The Zmodem receiver decodes a stream whatever way the line cuts it: sz's
// output reaches the kit in pieces of the given sizes, each one read on its
// own (the next is written once the kit has taken the last), so a header, an
// escape or a subpacket's check split between two reads is seen at every
// offset. A file arrives whole and without a single error.
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <ostream>
#include <poll.h>
#include <random>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

// Moves the peer's output to the kit in pieces of cutMin..cutMax bytes
// (seeded), each written only when the kit's end holds nothing unread; the
// kit's answers go back as they come.
class CuttingRelay {
public:
    CuttingRelay(int peer, int relayEnd, int kitEnd, size_t cutMin, size_t cutMax)
        : peer_(peer), relayEnd_(relayEnd), kitEnd_(kitEnd), cutMin_(cutMin), cutMax_(cutMax) {
        thread_ = std::thread([this] { Run(); });
    }
    ~CuttingRelay() {
        stop_ = true;
        thread_.join();
    }
    uint64_t pieces() const { return pieces_; }

private:
    int peer_, relayEnd_, kitEnd_;
    size_t cutMin_, cutMax_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> pieces_{0};
    std::thread thread_;

    bool KitHasTakenAll() const {
        int unread = 0;
        return ioctl(kitEnd_, FIONREAD, &unread) == 0 && unread == 0;
    }

    void Run() {
        std::mt19937 random(static_cast<uint32_t>(cutMin_ * 131 + cutMax_));
        std::uniform_int_distribution<size_t> cut(cutMin_, cutMax_);
        std::deque<uint8_t> toKit;
        uint8_t chunk[16 * 1024];
        int peer = peer_;  // -1 once the peer has gone
        while (!stop_) {
            pollfd p[2] = {{peer, POLLIN, 0}, {relayEnd_, POLLIN, 0}};
            // While a piece waits for the kit to read, the relay only looks.
            if (poll(p, 2, toKit.empty() ? 20 : 0) < 0) return;
            if (p[0].revents) {
                ssize_t got = read(peer, chunk, sizeof chunk);
                if (got > 0)
                    toKit.insert(toKit.end(), chunk, chunk + got);
                else
                    peer = -1;
            }
            if (p[1].revents & POLLIN) {
                ssize_t got = read(relayEnd_, chunk, sizeof chunk);
                // The kit's last answers may come after sz has gone.
                if (got > 0 && peer >= 0) (void)!send(peer, chunk, static_cast<size_t>(got), MSG_NOSIGNAL);
            }
            if (toKit.empty()) continue;
            if (!KitHasTakenAll()) {
                sched_yield();
                continue;
            }
            uint8_t piece[4096];
            size_t n = std::min({cut(random), toKit.size(), sizeof piece});
            std::copy_n(toKit.begin(), n, piece);
            if (write(relayEnd_, piece, n) != static_cast<ssize_t>(n)) return;
            toKit.erase(toKit.begin(), toKit.begin() + static_cast<std::ptrdiff_t>(n));
            ++pieces_;
        }
    }
};

struct CutCase {
    const char* name;
    size_t cutMin, cutMax;
    std::vector<std::string> peer;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

// Random data, and a run of the bytes that are escaped on the line (ZDLE,
// XON/XOFF with and without parity, CR after '@', DEL, 0xFF), so that many
// escapes meet a cut.
std::vector<uint8_t> Content() {
    std::vector<uint8_t> data = RandomBytes(12000, 21);
    const uint8_t escaped[] = {0x18, 0x11, 0x13, 0x91, 0x93, '@', 0x0D, '@', 0x8D, 0x7F, 0xFF, 0x98};
    for (int i = 0; i < 600; ++i) data.insert(data.end(), escaped, escaped + sizeof escaped);
    return data;
}

class GiomtReadBoundaries : public ::testing::TestWithParam<CutCase> {};

TEST_P(GiomtReadBoundaries, ZmodemFromSzWithoutErrors) {
    const CutCase& c = GetParam();
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    const std::vector<uint8_t> content = Content();
    WriteFile(src + "/cut.bin", content);

    // Sockets on both sides: a pseudo-terminal's master may see the hang-up
    // before sz's last bytes, and a lost "OO" costs the kit its wait for it.
    int ends[2], peerEnds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, peerEnds), 0);
    std::vector<std::string> argv = c.peer;
    argv.push_back("cut.bin");
    Child peer(argv, {src, dir / "peer.log", peerEnds[1], -1, 0});
    close(peerEnds[1]);
    Recorder recorder;
    XferParams params = recorder.Params(ends[0], 0);
    bool ok = false;
    int status = -1;
    bool peerEnded;
    uint64_t pieces;
    {
        CuttingRelay relay(peerEnds[0], ends[1], ends[0], c.cutMin, c.cutMax);
        Watchdog watchdog(peer, 60000);
        ok = RunKit(Kind::Zmodem, false, {}, dst, params);
        peerEnded = peer.Wait(10000, status);
        pieces = relay.pieces();
    }
    for (int fd : {ends[0], ends[1], peerEnds[0]}) close(fd);
    EXPECT_TRUE(peerEnded);
    EXPECT_EQ(status, 0) << ReadFile(dir / "peer.log");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ReadBytes(dst + "/cut.bin") == content);
    std::string errors;
    for (int code : recorder.codes)
        if (code >= 100 && code != XferStatusAbortPoll) errors += std::to_string(code) + " ";
    EXPECT_EQ(errors, "") << "in " << pieces << " pieces";
}

const CutCase Cases[] = {
    {"OneByte", 1, 1, {"sz", "-b"}},
    {"TwoBytes", 2, 2, {"sz", "-b"}},
    {"ThreeBytesCrc16", 3, 3, {"sz", "-b", "-o"}},
    {"OneToTwenty", 1, 20, {"sz", "-b"}},
    {"OneToTwentyEscapingAll", 1, 20, {"sz", "-b", "-e"}},
    {"AroundASubpacket", 1000, 1100, {"sz", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtReadBoundaries, ::testing::ValuesIn(Cases), testsupport::ParamName());

}  // namespace
