// What happens to files on the receiving side: Zmodem resume in both
// directions, the answers to the duplicate question, names from the peer
// that try to leave the receive directory, and names that are not regular
// files there.
#include "giomt/received_file.h"
#include "kit_run.h"
#include "recorder.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

struct Dirs {
    TempDir root;
    std::string src = root / "src";
    std::string dst = root / "dst";
    Dirs() {
        mkdir(src.c_str(), 0755);
        mkdir(dst.c_str(), 0755);
    }
};

// One session with an lrzsz peer; the kit sends files or receives into dst.
bool Session(Dirs& d, Kind kind, bool kitSends, std::vector<std::string> peer,
             const std::vector<std::string>& files, Recorder& recorder, uint32_t options,
             int* peerStatus = nullptr) {
    PtyPair pty;
    if (!kitSends) peer.insert(peer.end(), files.begin(), files.end());
    Child child(peer, {kitSends ? d.dst : d.src, d.root / "peer.log", pty.slave(), -1, 0});
    pty.CloseSlave();
    XferParams params = recorder.Params(pty.master(), options);
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(d.src + "/" + f);
    bool ok;
    {
        Watchdog watchdog(child, 60000);
        ok = RunKit(kind, kitSends, paths, d.dst, params);
    }
    int status = -1;
    EXPECT_TRUE(child.Wait(20000, status));
    if (peerStatus) *peerStatus = status;
    return ok;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b, size_t from) {
    a.insert(a.end(), b.begin() + static_cast<long>(from), b.end());
    return a;
}

TEST(GiomtResume, ReceiverContinuesAPartialFile) {
    Dirs d;
    auto full = RandomBytes(1 << 20, 3);
    std::vector<uint8_t> kept(full.begin(), full.begin() + 600000);
    WriteFile(d.src + "/data", full);
    WriteFile(d.dst + "/data", kept);
    Recorder recorder;
    recorder.duplicateAnswer = XferAnswerResume;
    ASSERT_TRUE(Session(d, Kind::Zmodem, false, {"sz", "-b"}, {"data"}, recorder, XferOptionZResume));
    ASSERT_EQ(recorder.resumedAt, std::vector<uint32_t>{600000});
    EXPECT_TRUE(ReadBytes(d.dst + "/data") == full);
}

// A file of the same name that is not the start of the offered one: the
// sender's check tells, and the two are never mixed.
TEST(GiomtResume, ReceiverLeavesAnotherFileOfTheSameNameAlone) {
    Dirs d;
    auto full = RandomBytes(1 << 20, 3);
    auto other = RandomBytes(600000, 4);
    WriteFile(d.src + "/data", full);
    WriteFile(d.dst + "/data", other);
    Recorder recorder;
    recorder.duplicateAnswer = XferAnswerResume;
    EXPECT_FALSE(Session(d, Kind::Zmodem, false, {"sz", "-b"}, {"data"}, recorder, XferOptionZResume));
    EXPECT_TRUE(recorder.resumedAt.empty());
    EXPECT_TRUE(ReadBytes(d.dst + "/data") == other);
}

TEST(GiomtResume, SenderContinuesWhereTheReceiverAsks) {
    Dirs d;
    auto full = RandomBytes(1 << 20, 5);
    auto kept = RandomBytes(300000, 6);
    WriteFile(d.src + "/data", full);
    WriteFile(d.dst + "/data", kept);
    Recorder recorder;
    ASSERT_TRUE(Session(d, Kind::Zmodem, true, {"rz", "-b", "-r"}, {"data"}, recorder, 0));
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
    EXPECT_TRUE(Session(d, c.kind, false, c.peer, {"old", "new"}, recorder, 0));
    EXPECT_TRUE(ReadBytes(d.dst + "/old") == (c.answer == XferAnswerSkip ? existing : incoming));
    EXPECT_TRUE(ReadBytes(d.dst + "/new") == other);
}

const DuplicateCase DuplicateCases[] = {
    {"ZmodemSkipKeepsFile", Kind::Zmodem, XferAnswerSkip, {"sz", "-b"}},
    {"ZmodemWriteReplacesFile", Kind::Zmodem, XferAnswerWrite, {"sz", "-b"}},
    {"YmodemSkipKeepsFile", Kind::Ymodem, XferAnswerSkip, {"sb", "-b"}},
    {"YmodemWriteReplacesFile", Kind::Ymodem, XferAnswerWrite, {"sb", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtDuplicate, ::testing::ValuesIn(DuplicateCases),
                         testsupport::ParamName());

TEST(GiomtNames, PeerNamesStayInTheDirectory) {
    using giomt::ReceivedFile;
    EXPECT_EQ(ReceivedFile::SafeName("../../etc/passwd"), "passwd");
    EXPECT_EQ(ReceivedFile::SafeName("/etc/shadow"), "shadow");
    EXPECT_EQ(ReceivedFile::SafeName("dir\\..\\win.ini"), "win.ini");
    EXPECT_EQ(ReceivedFile::SafeName(".."), "_");
    EXPECT_EQ(ReceivedFile::SafeName("a/"), "_");
    EXPECT_EQ(ReceivedFile::SafeName(std::string("\x1b[2Jx\n", 6)), "_[2Jx_");
}

// sz -f announces the whole path of the file; only its name is used.
TEST(GiomtNames, FullPathFromSenderLandsInReceiveDirectory) {
    Dirs d;
    auto data = RandomBytes(4000, 10);
    WriteFile(d.src + "/evil", data);
    Recorder recorder;
    ASSERT_TRUE(Session(d, Kind::Zmodem, false, {"sz", "-b", "-f"}, {d.src + "/evil"}, recorder, 0));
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
    EXPECT_FALSE(Session(d, Kind::Zmodem, false, {"sz", "-b"}, {"target"}, recorder, 0));
    EXPECT_TRUE(recorder.Saw(XferStatusCantOpen));
    EXPECT_TRUE(ReadBytes(outside) == original);
}

// A FIFO under an offered name, with --overwrite or --resume: giomt never
// blocks opening it, says why it skipped it, receives the rest of the batch
// and ends with exit code 1.
struct FifoCase {
    const char* name;
    std::vector<std::string> sender;
    const char* protocol;
    const char* answer;
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class GiomtFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(GiomtFifo, IsSkippedAndTheBatchGoesOn) {
    const FifoCase& c = GetParam();
    Dirs d;
    auto after = RandomBytes(3000, 13);
    WriteFile(d.src + "/pipe", RandomBytes(2000, 14));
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
    EXPECT_EQ(kitStatus, 1);
    const std::string log = ReadFile(d.root / "kit.log");
    EXPECT_NE(log.find("Can't Open File: " + d.dst + "/pipe: it is not a regular file"), std::string::npos)
        << log;
    EXPECT_TRUE(ReadBytes(d.dst + "/after") == after) << log;
    struct stat st {};
    ASSERT_EQ(lstat((d.dst + "/pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

const FifoCase FifoCases[] = {
    {"ZmodemOverwrite", {"sz", "-b"}, "zmodem", "--overwrite"},
    {"ZmodemResume", {"sz", "-b"}, "zmodem", "--resume"},
    {"YmodemOverwrite", {"sb", "-b"}, "ymodem", "--overwrite"},
};

INSTANTIATE_TEST_SUITE_P(Cli, GiomtFifo, ::testing::ValuesIn(FifoCases), testsupport::ParamName());

}  // namespace
