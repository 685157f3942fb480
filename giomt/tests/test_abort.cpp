// Ending a transfer early: the abort poll answered 1 on one side ends both
// sides within seconds, whether the other side is the kit or lrzsz; and the
// command-line program fails cleanly on a full disk and stops the sender.
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace giomt_test;
using namespace testsupport;

namespace {

constexpr int64_t EndsWithinMs = 5000;
constexpr uint32_t PacedBytesPerSecond = 200000;

struct AbortCase {
    const char* name;
    Kind kind;
    bool abortingSideSends;
    std::vector<std::string> peer;  // empty: the kit on both sides
};

void PrintTo(const AbortCase& c, std::ostream* out) { *out << c.name; }

class GiomtAbort : public ::testing::TestWithParam<AbortCase> {};

TEST_P(GiomtAbort, BothSidesEndSoon) {
    const AbortCase& c = GetParam();
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    WriteFile(src + "/data", RandomBytes(2 << 20, 21));

    // A paced line, so that the abort comes in the middle of the file.
    PtyPair near, far;
    auto relay = std::make_unique<NoisyRelay>(near.master(), far.master(), 0.0, 0.0, 1, PacedBytesPerSecond);
    Recorder aborting;
    aborting.abortAfterBytes = 300000;
    XferParams params = aborting.Params(near.slave(), 0);
    bool abortingOk = true;
    std::thread abortingSide(
        [&] { abortingOk = RunKit(c.kind, c.abortingSideSends, {src + "/data"}, dst, params); });
    int64_t otherEndedMs = 0;
    if (c.peer.empty()) {
        Recorder other;
        XferParams otherParams = other.Params(far.slave(), 0);
        bool otherOk = RunKit(c.kind, !c.abortingSideSends, {src + "/data"}, dst, otherParams);
        otherEndedMs = NowMs();
        abortingSide.join();
        EXPECT_FALSE(otherOk);
        EXPECT_TRUE(other.Saw(XferStatusRemoteAbort));
        EXPECT_TRUE(other.Saw(XferStatusFailed));
    } else {
        std::vector<std::string> argv = c.peer;
        if (c.abortingSideSends == false) argv.push_back("data");
        Child peer(argv, {c.abortingSideSends ? dst : src, dir / "peer.log", far.slave(), -1, 0});
        far.CloseSlave();
        int status = -1;
        bool ended = peer.Wait(60000, status);
        otherEndedMs = NowMs();
        EXPECT_TRUE(ended);
        EXPECT_NE(status, 0);
        relay.reset();
        near.CloseMaster();
        abortingSide.join();
    }
    EXPECT_FALSE(abortingOk);
    EXPECT_TRUE(aborting.Saw(XferStatusUserAbort));
    EXPECT_TRUE(aborting.Saw(XferStatusFailed));
    ASSERT_NE(aborting.abortAnsweredMs, 0);
    EXPECT_LT(otherEndedMs - aborting.abortAnsweredMs, EndsWithinMs);
}

const AbortCase AbortCases[] = {
    {"ZmodemReceiverAbortsKit", Kind::Zmodem, false, {}},
    {"ZmodemSenderAbortsKit", Kind::Zmodem, true, {}},
    {"YmodemReceiverAbortsKit", Kind::Ymodem, false, {}},
    {"YmodemSenderAbortsKit", Kind::Ymodem, true, {}},
    {"ZmodemReceiverAbortsSz", Kind::Zmodem, false, {"sz", "-b"}},
    {"ZmodemSenderAbortsRz", Kind::Zmodem, true, {"rz", "-b"}},
    {"YmodemReceiverAbortsSb", Kind::Ymodem, false, {"sb", "-b"}},
    {"YmodemSenderAbortsRb", Kind::Ymodem, true, {"rb", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Peers, GiomtAbort, ::testing::ValuesIn(AbortCases), testsupport::ParamName());

TEST(GiomtCli, SendsABatchToRz) {
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    WriteFile(src + "/a", RandomBytes(100000, 31));
    WriteFile(src + "/b", RandomBytes(10, 32));
    PtyPair pty;
    Child rz({"rz", "-b"}, {dst, dir / "rz.log", pty.slave(), -1, 0});
    Child kit({Bin("giomt"), "send", "--protocol", "zedzap", "--fd", "3", "a", "b"},
              {src, dir / "kit.log", -1, pty.master(), 0});
    pty.CloseSlave();
    pty.CloseMaster();
    int kitStatus = -1, rzStatus = -1;
    ASSERT_TRUE(kit.Wait(30000, kitStatus));
    ASSERT_TRUE(rz.Wait(30000, rzStatus));
    EXPECT_EQ(kitStatus, 0) << ReadFile(dir / "kit.log");
    EXPECT_EQ(rzStatus, 0);
    EXPECT_TRUE(ReadBytes(src + "/a") == ReadBytes(dst + "/a"));
    EXPECT_TRUE(ReadBytes(src + "/b") == ReadBytes(dst + "/b"));
    EXPECT_NE(ReadFile(dir / "kit.log").find("a: 100000 bytes"), std::string::npos);
}

// The receiver cannot write past 64 KB (as on a full disk): it fails with a
// write error and cancels, and the sender stops. The line is paced, so that
// the progress line is fresh when the write fails.
TEST(GiomtCli, FullDiskFailsAndStopsTheSender) {
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    WriteFile(src + "/data", RandomBytes(1 << 20, 33));
    PtyPair near, far;
    auto relay = std::make_unique<NoisyRelay>(near.master(), far.master(), 0.0, 0.0, 1, PacedBytesPerSecond);
    Child sz({"sz", "-b", "data"}, {src, dir / "sz.log", far.slave(), -1, 0});
    Child kit({Bin("giomt"), "recv", "--protocol", "zmodem", "--dir", dst, "--fd", "3"},
              {dst, dir / "kit.log", -1, near.slave(), 64 * 1024});
    near.CloseSlave();
    far.CloseSlave();
    int kitStatus = -1, szStatus = -1;
    ASSERT_TRUE(kit.Wait(30000, kitStatus));
    ASSERT_TRUE(sz.Wait(10000, szStatus));
    EXPECT_EQ(kitStatus, 1);
    EXPECT_NE(szStatus, 0);
    std::string log = ReadFile(dir / "kit.log");
    EXPECT_NE(log.find("giomt: transfer failed: File Write Error"), std::string::npos) << log;
    // The last progress line counts no byte that did not reach the disk.
    const std::size_t bytes = log.rfind(" bytes, ");
    ASSERT_NE(bytes, std::string::npos) << log;
    const std::size_t number = log.rfind(' ', bytes - 1) + 1;
    EXPECT_LE(std::stoull(log.substr(number, bytes - number)), std::filesystem::file_size(dst + "/data"))
        << log;
}

}  // namespace
