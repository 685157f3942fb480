// What happens to files on the receiving side: Zmodem resume in both
// directions, the answers to the duplicate question, names from the peer
// that try to leave the receive directory, and names that are not regular
// files there.
#include "giomt/partial_mark.h"
#include "lrzsz_session.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b, size_t from) {
    a.insert(a.end(), b.begin() + static_cast<long>(from), b.end());
    return a;
}

bool MarkedPartial(const std::string& path) {
    char value[64];
    return getxattr(path.c_str(), giomt::partial_mark::AttributeName, value, sizeof value) > 0;
}

// A download broken off leaves its part marked; the next receive of the
// same file continues it where it ends, and the whole file loses the mark.
TEST(GiomtResume, ReceiverContinuesADownloadItLeftPartial) {
    Dirs d;
    auto full = RandomBytes(1 << 20, 3);
    WriteFile(d.src + "/data", full);
    Recorder broken;
    broken.abortAfterBytes = 300000;
    EXPECT_FALSE(LrzszSession(d, Kind::Zmodem, false, {"sz", "-b"}, {"data"}, broken, XferOptionZResume,
                              nullptr, 2000000));
    struct stat st {};
    ASSERT_EQ(stat((d.dst + "/data").c_str(), &st), 0);
    ASSERT_GE(st.st_size, 300000);
    ASSERT_LT(st.st_size, 1 << 20);
    EXPECT_TRUE(MarkedPartial(d.dst + "/data"));

    Recorder recorder;
    recorder.duplicateAnswer = XferAnswerResume;
    ASSERT_TRUE(LrzszSession(d, Kind::Zmodem, false, {"sz", "-b"}, {"data"}, recorder, XferOptionZResume));
    ASSERT_EQ(recorder.resumedAt, std::vector<uint32_t>{static_cast<uint32_t>(st.st_size)});
    EXPECT_TRUE(ReadBytes(d.dst + "/data") == full);
    EXPECT_FALSE(MarkedPartial(d.dst + "/data"));
    EXPECT_FALSE(Exists(d.dst + "/data.1"));
}

TEST(GiomtResume, SenderContinuesWhereTheReceiverAsks) {
    Dirs d;
    auto full = RandomBytes(1 << 20, 5);
    auto kept = RandomBytes(300000, 6);
    WriteFile(d.src + "/data", full);
    WriteFile(d.dst + "/data", kept);
    Recorder recorder;
    ASSERT_TRUE(LrzszSession(d, Kind::Zmodem, true, {"rz", "-b", "-r"}, {"data"}, recorder, 0));
    // lrzsz asks for a whole number of kilobytes.
    ASSERT_EQ(recorder.resumedAt.size(), 1u);
    uint32_t offset = recorder.resumedAt[0];
    EXPECT_GT(offset, 290000u);
    EXPECT_LE(offset, kept.size());
    kept.resize(offset);
    EXPECT_TRUE(ReadBytes(d.dst + "/data") == Concat(kept, full, offset));
}

struct DuplicateCase {
    const char* name;
    Kind kind;
    int answer;
    std::vector<std::string> peer;
};

void PrintTo(const DuplicateCase& c, std::ostream* out) { *out << c.name; }

class GiomtDuplicate : public ::testing::TestWithParam<DuplicateCase> {};

// "old" exists; the batch also carries a new file, which must arrive whatever the answer.
TEST_P(GiomtDuplicate, AnswerDecides) {
    const DuplicateCase& c = GetParam();
    Dirs d;
    auto incoming = RandomBytes(20000, 7);
    auto existing = RandomBytes(5000, 8);
    auto other = RandomBytes(3000, 9);
    WriteFile(d.src + "/old", incoming);
    WriteFile(d.src + "/new", other);
    WriteFile(d.dst + "/old", existing);
    Recorder recorder;
    recorder.duplicateAnswer = c.answer;
    EXPECT_TRUE(LrzszSession(d, c.kind, false, c.peer, {"old", "new"}, recorder, 0));
    EXPECT_TRUE(ReadBytes(d.dst + "/old") == (c.answer == XferAnswerWrite ? incoming : existing));
    if (c.answer == XferAnswerRename) {
        EXPECT_TRUE(ReadBytes(d.dst + "/old.1") == incoming);
    } else {
        EXPECT_FALSE(Exists(d.dst + "/old.1"));
    }
    EXPECT_TRUE(ReadBytes(d.dst + "/new") == other);
}

const DuplicateCase DuplicateCases[] = {
    {"ZmodemSkipKeepsFile", Kind::Zmodem, XferAnswerSkip, {"sz", "-b"}},
    {"ZmodemWriteReplacesFile", Kind::Zmodem, XferAnswerWrite, {"sz", "-b"}},
    {"ZmodemRenameReceivesBeside", Kind::Zmodem, XferAnswerRename, {"sz", "-b"}},
    {"YmodemSkipKeepsFile", Kind::Ymodem, XferAnswerSkip, {"sb", "-b"}},
    {"YmodemWriteReplacesFile", Kind::Ymodem, XferAnswerWrite, {"sb", "-b"}},
    {"YmodemRenameReceivesBeside", Kind::Ymodem, XferAnswerRename, {"sb", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtDuplicate, ::testing::ValuesIn(DuplicateCases),
                         testsupport::ParamName());

// sz -f announces the whole path of the file; only its name is used.
TEST(GiomtNames, FullPathFromSenderLandsInReceiveDirectory) {
    Dirs d;
    auto data = RandomBytes(4000, 10);
    WriteFile(d.src + "/evil", data);
    Recorder recorder;
    ASSERT_TRUE(LrzszSession(d, Kind::Zmodem, false, {"sz", "-b", "-f"}, {d.src + "/evil"}, recorder, 0));
    ASSERT_EQ(recorder.started.size(), 1u);
    EXPECT_EQ(recorder.started[0], d.dst + "/evil");
    EXPECT_TRUE(ReadBytes(d.dst + "/evil") == data);
}

// A link planted in the receive directory is never written through.
TEST(GiomtNames, LinkInReceiveDirectoryIsNotFollowed) {
    Dirs d;
    std::string outside = d.root / "outside";
    auto original = RandomBytes(100, 11);
    WriteFile(outside, original);
    ASSERT_EQ(symlink(outside.c_str(), (d.dst + "/target").c_str()), 0);
    WriteFile(d.src + "/target", RandomBytes(2000, 12));
    Recorder recorder;
    recorder.duplicateAnswer = XferAnswerWrite;
    EXPECT_FALSE(LrzszSession(d, Kind::Zmodem, false, {"sz", "-b"}, {"target"}, recorder, 0));
    EXPECT_TRUE(recorder.Saw(XferStatusCantOpen));
    EXPECT_TRUE(ReadBytes(outside) == original);
}

// A FIFO under an offered name: giomt never blocks opening it. With
// --overwrite it says why it skipped the file, receives the rest of the
// batch and ends with exit code 1; with --resume or --rename the FIFO is
// left as it is and the file arrives beside it.
struct FifoCase {
    const char* name;
    std::vector<std::string> sender;
    const char* protocol;
    const char* answer;
    bool beside;
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class GiomtFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(GiomtFifo, IsLeftAloneAndTheBatchGoesOn) {
    const FifoCase& c = GetParam();
    Dirs d;
    auto piped = RandomBytes(2000, 14);
    auto after = RandomBytes(3000, 13);
    WriteFile(d.src + "/pipe", piped);
    WriteFile(d.src + "/after", after);
    ASSERT_EQ(mkfifo((d.dst + "/pipe").c_str(), 0600), 0);
    std::vector<std::string> sender = c.sender;
    sender.insert(sender.end(), {"pipe", "after"});
    PtyPair pty;
    Child peer(sender, {d.src, d.root / "peer.log", pty.slave(), -1, 0});
    Child kit({Bin("giomt"), "recv", "--protocol", c.protocol, "--dir", d.dst, c.answer, "--fd", "3"},
              {d.dst, d.root / "kit.log", -1, pty.master(), 0});
    pty.CloseSlave();
    pty.CloseMaster();
    int kitStatus = -1, peerStatus = -1;
    ASSERT_TRUE(kit.Wait(30000, kitStatus)) << ReadFile(d.root / "kit.log");
    ASSERT_TRUE(peer.Wait(10000, peerStatus));
    const std::string log = ReadFile(d.root / "kit.log");
    if (c.beside) {
        EXPECT_EQ(kitStatus, 0) << log;
        EXPECT_TRUE(ReadBytes(d.dst + "/pipe.1") == piped) << log;
    } else {
        EXPECT_EQ(kitStatus, 1);
        EXPECT_NE(log.find("Can't Open File: " + d.dst + "/pipe: it is not a regular file"),
                  std::string::npos)
            << log;
    }
    EXPECT_TRUE(ReadBytes(d.dst + "/after") == after) << log;
    struct stat st {};
    ASSERT_EQ(lstat((d.dst + "/pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

const FifoCase FifoCases[] = {
    {"ZmodemOverwrite", {"sz", "-b"}, "zmodem", "--overwrite", false},
    {"ZmodemResume", {"sz", "-b"}, "zmodem", "--resume", true},
    {"YmodemOverwrite", {"sb", "-b"}, "ymodem", "--overwrite", false},
    {"YmodemRename", {"sb", "-b"}, "ymodem", "--rename", true},
};

INSTANTIATE_TEST_SUITE_P(Cli, GiomtFifo, ::testing::ValuesIn(FifoCases), testsupport::ParamName());

}  // namespace
