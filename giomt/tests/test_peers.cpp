// The kit against lrzsz over a pseudo-terminal, every protocol in both
// directions, with the sizes around block and subpacket boundaries. Each
// protocol's sizes come in three batches of their own, so the peers' waits
// between files run side by side instead of one after the other.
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
#include <tuple>
#include <sys/stat.h>

#include <string>
#include <vector>

using namespace giomt_test;
using namespace testsupport;

namespace {

struct SizeBatch {
    const char* name;
    std::vector<size_t> sizes;
};

const SizeBatch Batches[] = {
    {"Small", {0, 1, 127, 128}},
    {"AroundBlocks", {129, 1023, 1024, 1025}},
    {"AroundSubpackets", {8191, 8192, 8193, 1 << 20}},
};

struct PeerCase {
    const char* name;
    Kind kind;
    bool kitSends;
    uint32_t options;
    std::vector<std::string> peer;  // the lrzsz command; files are appended for senders
};

std::string FileName(size_t size) { return "f" + std::to_string(size); }

// Xmodem pads the last block with ^Z: the data must be a prefix, followed by
// padding only, to a whole number of 128-byte blocks.
void ExpectXmodemCopy(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& got) {
    ASSERT_GE(got.size(), sent.size());
    EXPECT_LT(got.size(), sent.size() + 1024);
    EXPECT_EQ(got.size() % 128, 0u);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));
    for (size_t i = sent.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0x1A) << "padding at " << i;
}

void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const SizeBatch& b, std::ostream* out) { *out << b.name; }

class GiomtPeers : public ::testing::TestWithParam<std::tuple<PeerCase, SizeBatch>> {};

// One session: the kit and the peer on the two ends of a pty, until both end.
void RunSession(const PeerCase& c, const std::vector<std::string>& files, const std::string& srcDir,
                const std::string& dstDir, const std::string& log) {
    PtyPair pty;
    std::vector<std::string> argv = c.peer;
    if (!c.kitSends || c.kind == Kind::Xmodem)  // an Xmodem receiver is told the name
        argv.insert(argv.end(), files.begin(), files.end());
    Child peer(argv, {c.kitSends ? dstDir : srcDir, log, pty.slave(), -1, 0});
    pty.CloseSlave();
    Recorder recorder;
    XferParams params = recorder.Params(pty.master(), c.options);
    bool ok;
    {
        Watchdog watchdog(peer, 120000);
        std::vector<std::string> paths;
        for (const auto& f : files) paths.push_back(srcDir + "/" + f);
        std::string target = c.kind == Kind::Xmodem ? dstDir + "/" + files[0] : dstDir;
        ok = RunKit(c.kind, c.kitSends, paths, target, params);
    }
    int status = -1;
    ASSERT_TRUE(peer.Wait(30000, status)) << "peer did not end";
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(status, 0) << "peer log: " << log;
    EXPECT_TRUE(recorder.Saw(XferStatusSucceeded));
    EXPECT_FALSE(recorder.Saw(XferStatusFailed));
}

TEST_P(GiomtPeers, FilesArriveIntact) {
    const PeerCase& c = std::get<0>(GetParam());
    const std::vector<size_t>& sizes = std::get<1>(GetParam()).sizes;
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0755), 0);
    std::vector<std::string> names;
    for (size_t size : sizes) {
        names.push_back(FileName(size));
        WriteFile(src + "/" + names.back(), RandomBytes(size, static_cast<uint32_t>(size + 7)));
    }
    if (c.kind == Kind::Xmodem) {
        for (size_t size : sizes) {
            SCOPED_TRACE(size);
            RunSession(c, {FileName(size)}, src, dst, dir / "peer.log");
            ExpectXmodemCopy(ReadBytes(src + "/" + FileName(size)), ReadBytes(dst + "/" + FileName(size)));
        }
        return;
    }
    RunSession(c, names, src, dst, dir / "peer.log");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Exists(dst + "/" + name));
        EXPECT_TRUE(ReadBytes(src + "/" + name) == ReadBytes(dst + "/" + name));
    }
}

const PeerCase Cases[] = {
    {"XmodemToRx", Kind::Xmodem, true, 0, {"rx", "-b"}},
    {"Xmodem1KToRxCrc", Kind::Xmodem, true, XferOption1K, {"rx", "-b", "-c"}},
    {"XmodemFromSx", Kind::Xmodem, false, 0, {"sx", "-b"}},
    {"Xmodem1KFromSx", Kind::Xmodem, false, XferOption1K, {"sx", "-b", "-k"}},
    {"YmodemToRb", Kind::Ymodem, true, 0, {"rb", "-b"}},
    {"YmodemFromSb", Kind::Ymodem, false, 0, {"sb", "-b"}},
    {"YmodemGToRb", Kind::Ymodem, true, XferOptionG, {"rb", "-b"}},
    {"YmodemGFromSb", Kind::Ymodem, false, XferOptionG, {"sb", "-b"}},
    {"ZmodemToRz", Kind::Zmodem, true, 0, {"rz", "-b"}},
    {"ZmodemFromSz", Kind::Zmodem, false, 0, {"sz", "-b"}},
    {"ZedZapToRz", Kind::Zmodem, true, XferOptionZedZap, {"rz", "-b"}},
    {"ZedZapFromSz8K", Kind::Zmodem, false, XferOptionZedZap, {"sz", "-b", "-8"}},
    {"ZmodemToRzEscapingAll", Kind::Zmodem, true, 0, {"rz", "-b", "-e"}},
    {"ZmodemFromSzEscapingAllCrc16", Kind::Zmodem, false, 0, {"sz", "-b", "-e", "-o"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtPeers, ::testing::Combine(::testing::ValuesIn(Cases), ::testing::ValuesIn(Batches)),
                         testsupport::ParamName());

}  // namespace
