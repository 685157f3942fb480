// On a clean line the kit's Zmodem sender streams: within a file it never
// ends a subpacket with a request for an acknowledgement (ZCRCQ, ZCRCW), so
// a distant line never waits a round trip. Seen on the wire, between the kit
// and lrzsz's rz.
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <thread>

using namespace giomt_test;
using namespace testsupport;

namespace {

constexpr uint8_t Zdle = 0x18;

// A data subpacket's end: ZDLE and the end's letter. Inside escaped data
// ZDLE is only followed by an escaped byte (0x40..0x5F) or 'l'/'m'.
size_t CountEnds(const std::vector<uint8_t>& wire, uint8_t end) {
    size_t count = 0;
    for (size_t i = 0; i + 1 < wire.size(); ++i)
        if (wire[i] == Zdle && wire[i + 1] == end) ++count;
    return count;
}

struct StreamCase {
    const char* name;
    uint32_t options;
    int delayMs;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class GiomtStreaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(GiomtStreaming, CleanLineAsksForNoAcknowledgement) {
    const StreamCase& c = GetParam();
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    const size_t size = 3 << 20;
    WriteFile(src + "/big", RandomBytes(size, 21));

    PtyPair peerSide, kitSide;
    Child peer({"rz", "-b"}, {dst, dir / "peer.log", peerSide.slave(), -1, 0});
    peerSide.CloseSlave();
    Recorder recorder;
    XferParams params = recorder.Params(kitSide.slave(), c.options);
    std::vector<uint8_t> wire;
    bool ok = false;
    int status = -1;
    bool peerEnded;
    {
        auto relay = std::make_unique<NoisyRelay>(kitSide.master(), peerSide.master(), 0.0, 0.0, 1, 0,
                                                  c.delayMs, &wire);
        Watchdog watchdog(peer, 60000);
        std::thread kit([&] { ok = RunKit(Kind::Zmodem, true, {src + "/big"}, dst, params); });
        peerEnded = peer.Wait(70000, status);
        relay.reset();
        kitSide.CloseMaster();
        kit.join();
    }
    EXPECT_TRUE(peerEnded);
    ASSERT_TRUE(ok) << ReadFile(dir / "peer.log");
    EXPECT_TRUE(ReadBytes(src + "/big") == ReadBytes(dst + "/big"));
    EXPECT_FALSE(recorder.SawAnyError());
    EXPECT_EQ(CountEnds(wire, 'j'), 0u) << "ZCRCQ in a clean stream";
    // The file's header is the one subpacket that waits for an answer.
    EXPECT_EQ(CountEnds(wire, 'k'), 1u) << "ZCRCW in a clean stream";
    EXPECT_EQ(CountEnds(wire, 'h'), 1u) << "the file's data ends once";
}

const StreamCase Cases[] = {
    {"Zmodem", 0, 0},
    {"ZedZap", XferOptionZedZap, 0},
    {"ZedZapDistant", XferOptionZedZap, 20},
};

INSTANTIATE_TEST_SUITE_P(Rz, GiomtStreaming, ::testing::ValuesIn(Cases), testsupport::ParamName());

}  // namespace
