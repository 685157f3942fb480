// Transfers through a relay that flips bits and drops bytes: they complete
// with identical files, or fail with error codes and a failed result; a
// damaged file is never reported as received.
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace giomt_test;
using namespace testsupport;

namespace {

// One transfer of two files between the kit and an lrzsz program through a damaging relay.
// kitSends picks the direction, peer is the other side's command line, and seed drives both the
// file contents and the relay.
struct NoiseCase {
    const char* name;
    Kind kind;
    bool kitSends;
    double rate;
    size_t size;  // lrzsz's Ymodem takes over a second for each damaged block
    uint32_t seed;
    std::vector<std::string> peer;
};

void PrintTo(const NoiseCase& c, std::ostream* out) { *out << c.name; }

class GiomtNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(GiomtNoise, IntactOrCleanFailure) {
    const NoiseCase& c = GetParam();
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    const std::vector<std::string> names = {"big", "small"};
    WriteFile(src + "/big", RandomBytes(c.size, c.seed));
    // A seed of its own gives the small file different data, so blocks that land in the wrong file
    // show up in the comparison.
    WriteFile(src + "/small", RandomBytes(3000, c.seed + 1));

    PtyPair peerSide, kitSide;
    std::vector<std::string> argv = c.peer;
    // A sending peer needs the file names, relative to src where it runs; a receiving one learns
    // them from the protocol.
    if (!c.kitSends) argv.insert(argv.end(), names.begin(), names.end());
    Child peer(argv, {c.kitSends ? dst : src, dir / "peer.log", peerSide.slave(), -1, 0});
    // The test's own copy of the slave must go, or the master would see no hang-up when the peer
    // exits.
    peerSide.CloseSlave();
    Recorder recorder;
    XferParams params = recorder.Params(kitSide.slave(), 0);
    bool ok = false;
    int status = -1;
    bool peerEnded;
    {
        auto relay =
            std::make_unique<NoisyRelay>(peerSide.master(), kitSide.master(), c.rate, c.rate, c.seed);
        // This limit is 10 s shorter than the wait below, so it runs out first when the peer
        // hangs.
        Watchdog watchdog(peer, 150000);
        // The kit runs on its own thread so that this one can wait for the peer and then hang up
        // the kit's line. ok is written there and may be read only after the join.
        std::thread kit([&] {
            ok = RunKit(c.kind, c.kitSends, {src + "/big", src + "/small"}, dst, params);
        });
        peerEnded = peer.Wait(160000, status);
        // The peer has gone: the kit's end of the line goes too.
        RecordProperty("damaged_bytes", std::to_string(relay->damaged()));
        // The relay works on both masters, so it ends before the kit's one is closed. The join
        // comes last: a kit still waiting for input returns only once its line is gone.
        relay.reset();
        kitSide.CloseMaster();
        kit.join();
    }
    EXPECT_TRUE(peerEnded);
    if (ok) {
        EXPECT_TRUE(recorder.Saw(XferStatusSucceeded));
        for (const auto& name : names)
            EXPECT_TRUE(ReadBytes(src + "/" + name) == ReadBytes(dst + "/" + name)) << name;
    } else {
        EXPECT_TRUE(recorder.Saw(XferStatusFailed));
        EXPECT_FALSE(recorder.Saw(XferStatusSucceeded));
        EXPECT_TRUE(recorder.SawAnyError());
    }
    // Zmodem recovers from this much damage.
    std::string codes;
    for (int code : recorder.codes) codes += std::to_string(code) + " ";
    std::cout << c.name << (ok ? ": received" : ": failed") << ", codes " << codes << "\n";
    // Ymodem may end either way; for Zmodem a reported failure, however orderly, fails the test.
    if (c.kind == Kind::Zmodem) {
        EXPECT_TRUE(ok) << "codes: " << codes << " peer log: " << ReadFile(dir / "peer.log");
    }
}

const NoiseCase Cases[] = {
    {"ZmodemToRzLight", Kind::Zmodem, true, 1e-5, 300000, 11, {"rz", "-b"}},
    {"ZmodemToRzHeavy", Kind::Zmodem, true, 1e-4, 300000, 12, {"rz", "-b"}},
    {"ZmodemFromSzLight", Kind::Zmodem, false, 1e-5, 300000, 13, {"sz", "-b"}},
    {"ZmodemFromSzHeavy", Kind::Zmodem, false, 1e-4, 300000, 14, {"sz", "-b"}},
    {"YmodemToRbLight", Kind::Ymodem, true, 1e-5, 150000, 15, {"rb", "-b"}},
    {"YmodemToRbHeavy", Kind::Ymodem, true, 1e-4, 60000, 16, {"rb", "-b"}},
    {"YmodemFromSbLight", Kind::Ymodem, false, 1e-5, 150000, 17, {"sb", "-b"}},
    {"YmodemFromSbHeavy", Kind::Ymodem, false, 1e-4, 60000, 18, {"sb", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtNoise, ::testing::ValuesIn(Cases), testsupport::ParamName());

}  // namespace
