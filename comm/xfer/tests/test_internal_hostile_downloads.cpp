// A far end that offers files under the names of the user's own, through
// the internal module against real sz and sb: a file of the user's (their
// own file with one line more, offered back) is never continued, replaced
// or renamed, whatever "ZMRes" and "SkipDup" say; the offered file arrives
// beside it under a fresh name, and a name that starts with a dot arrives
// visible.
#include "module_transfer.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;
using xfer_test::Transfer;

namespace {

struct KeptCase {
    const char* name;
    const char* protocol;
    std::vector<std::string> peer;
    long resume, skip;
    const char* offered;
    const char* received_as;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class UsersFile : public ::testing::TestWithParam<KeptCase> {};

TEST_P(UsersFile, StaysAsItWasAndTheOfferArrivesBesideIt) {
    const KeptCase& c = GetParam();
    Transfer t;
    t.Settings(c.resume, c.skip);
    const std::string users = "export PATH=$HOME/bin:$PATH\n";
    WriteFile(t.src + "/" + c.offered, users + "touch ~/PWNED\n");
    WriteFile(t.dst + "/" + c.offered, users);
    EXPECT_EQ(t.Run(c.protocol, false, false, c.peer, {c.offered}), RequestCompleted);
    EXPECT_EQ(ReadFile(t.dst + "/" + c.offered), users);
    EXPECT_EQ(ReadFile(t.dst + "/" + c.received_as), users + "touch ~/PWNED\n");
    if (c.offered[0] != '.') {
        EXPECT_TRUE(t.box.SawMessage(std::string("Received as ") + c.received_as));
    }
    EXPECT_FALSE(t.box.SawMessage("Resuming File"));
    ASSERT_EQ(t.box.lines.size(), 1u);
    EXPECT_EQ(t.box.lines[0].text.substr(0, t.box.lines[0].text.find(' ')), c.received_as);
    EXPECT_EQ(t.box.lines[0].outcome, FileOutcome::Done);
}

const KeptCase kKeptCases[] = {
    {"ZmodemResumeOn", "ZModem Receive", {"sz", "-b"}, 1, 1, "profile", "profile.1"},
    {"ZmodemRename", "ZModem Receive", {"sz", "-b"}, 0, 0, "profile", "profile.1"},
    {"YmodemRename", "YModem Receive", {"sb", "-b"}, 1, 0, "profile", "profile.1"},
    {"ZmodemDotName", "ZModem Receive", {"sz", "-b"}, 1, 1, ".bashrc", "_bashrc"},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, UsersFile, ::testing::ValuesIn(kKeptCases), testsupport::ParamName());

}  // namespace
