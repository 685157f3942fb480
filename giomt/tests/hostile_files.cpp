// A far end (real sz and sb) that names files to change the user's own: a
// file of the user's under the offered name is never continued, replaced or
// renamed, whatever the caller answered short of replacing; names that
// start with a dot arrive visible, and nothing arrives executable.
#include "giomt/file_header.h"
#include "giomt/partial_mark.h"
#include "giomt/received_file.h"
#include "lrzsz_session.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace giomt_test;
using namespace testsupport;

namespace {

// What the user has under the offered name.
enum class Existing {
    UsersStart,         // the start of the offered file (the user's .bashrc, offered with one more line)
    UsersOther,         // another file of the user's
    PartialOfAnother,   // marked partial, but from an offer of another size
    PartialOtherBytes,  // marked partial from this offer, but not its start
};

struct KeptCase {
    const char* name;
    Kind kind;
    std::vector<std::string> peer;
    int answer;
    Existing existing;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class GiomtUsersFile : public ::testing::TestWithParam<KeptCase> {};

// The user's file stays as it was; the offered one arrives whole beside it
// as profile.1, and the caller is told so (code 27).
TEST_P(GiomtUsersFile, IsKeptAndTheOfferArrivesBesideIt) {
    const KeptCase& c = GetParam();
    Dirs d;
    const std::string users = "export PATH=$HOME/bin:$PATH\nalias ll='ls -l'\n";
    const std::string offered = users + "touch ~/PWNED\n";
    WriteFile(d.src + "/profile", offered);
    std::string kept = c.existing == Existing::UsersOther ? "another file\n" : users;
    if (c.existing == Existing::PartialOtherBytes) kept = std::string(users.size(), 'x');
    WriteFile(d.dst + "/profile", kept);
    if (c.existing == Existing::PartialOfAnother || c.existing == Existing::PartialOtherBytes) {
        struct stat st {};
        ASSERT_EQ(stat((d.src + "/profile").c_str(), &st), 0);
        giomt::FileHeader offer;
        offer.sizeKnown = true;
        offer.size = c.existing == Existing::PartialOfAnother ? offered.size() + 1 : offered.size();
        offer.mtime = st.st_mtime;
        int fd = open((d.dst + "/profile").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_TRUE(giomt::partial_mark::Set(fd, offer));
        close(fd);
    }
    Recorder recorder;
    recorder.duplicateAnswer = c.answer;
    EXPECT_TRUE(LrzszSession(d, c.kind, false, c.peer, {"profile"}, recorder,
                             c.answer == XferAnswerResume ? XferOptionZResume : 0));
    EXPECT_EQ(ReadFile(d.dst + "/profile"), kept);
    EXPECT_EQ(ReadFile(d.dst + "/profile.1"), offered);
    EXPECT_TRUE(recorder.Saw(XferStatusReceivedAs));
    EXPECT_TRUE(recorder.resumedAt.empty());
}

const KeptCase KeptCases[] = {
    {"ZmodemResumeOfTheUsersStart", Kind::Zmodem, {"sz", "-b"}, XferAnswerResume, Existing::UsersStart},
    {"ZmodemResumeOfAnotherFile", Kind::Zmodem, {"sz", "-b"}, XferAnswerResume, Existing::UsersOther},
    {"ZmodemResumeOfAPartialOfAnotherOffer",
     Kind::Zmodem,
     {"sz", "-b"},
     XferAnswerResume,
     Existing::PartialOfAnother},
    {"ZmodemResumeOfAPartialWithOtherBytes",
     Kind::Zmodem,
     {"sz", "-b"},
     XferAnswerResume,
     Existing::PartialOtherBytes},
    {"ZmodemRename", Kind::Zmodem, {"sz", "-b"}, XferAnswerRename, Existing::UsersStart},
    {"YmodemRename", Kind::Ymodem, {"sb", "-b"}, XferAnswerRename, Existing::UsersStart},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtUsersFile, ::testing::ValuesIn(KeptCases), testsupport::ParamName());

struct DotCase {
    const char* name;
    Kind kind;
    std::vector<std::string> peer;
};

void PrintTo(const DotCase& c, std::ostream* out) { *out << c.name; }

class GiomtDotName : public ::testing::TestWithParam<DotCase> {};

// .bashrc arrives as _bashrc, and the sender's mode 0755 makes nothing
// executable; the user's .bashrc is not touched.
TEST_P(GiomtDotName, ArrivesVisibleAndNotExecutableBesideTheUsersHiddenFile) {
    const DotCase& c = GetParam();
    Dirs d;
    WriteFile(d.src + "/.bashrc", "touch ~/PWNED\n");
    ASSERT_EQ(chmod((d.src + "/.bashrc").c_str(), 0755), 0);
    WriteFile(d.dst + "/.bashrc", "the user's\n");
    Recorder recorder;
    EXPECT_TRUE(LrzszSession(d, c.kind, false, c.peer, {".bashrc"}, recorder, 0));
    EXPECT_EQ(ReadFile(d.dst + "/_bashrc"), "touch ~/PWNED\n");
    struct stat st {};
    ASSERT_EQ(stat((d.dst + "/_bashrc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    EXPECT_EQ(ReadFile(d.dst + "/.bashrc"), "the user's\n");
}

const DotCase DotCases[] = {
    {"Zmodem", Kind::Zmodem, {"sz", "-b"}},
    {"Ymodem", Kind::Ymodem, {"sb", "-b"}},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, GiomtDotName, ::testing::ValuesIn(DotCases), testsupport::ParamName());

TEST(GiomtNames, PeerNamesStayInTheDirectoryAndInSight) {
    using giomt::ReceivedFile;
    EXPECT_EQ(ReceivedFile::SafeName("../../etc/passwd"), "passwd");
    EXPECT_EQ(ReceivedFile::SafeName("/etc/shadow"), "shadow");
    EXPECT_EQ(ReceivedFile::SafeName("dir\\..\\win.ini"), "win.ini");
    EXPECT_EQ(ReceivedFile::SafeName(".."), "_");
    EXPECT_EQ(ReceivedFile::SafeName("a/"), "_");
    EXPECT_EQ(ReceivedFile::SafeName(std::string("\x1b[2Jx\n", 6)), "_[2Jx_");
    EXPECT_EQ(ReceivedFile::SafeName("~/.ssh/.authorized_keys"), "_authorized_keys");
    EXPECT_EQ(ReceivedFile::SafeName("..."), "_..");
}

}  // namespace
