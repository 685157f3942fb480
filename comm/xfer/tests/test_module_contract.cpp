// The internal module through the test host, as a host loads it: its
// exports and description, what InitModule tells, the abilities of each
// protocol, names that are not its own, the settings page and its profile.
#include "corelib/profile.h"
#include "module_host.h"
#include "offscreen_app.h"
#include "testsupport/temp_dir.h"
#include "xfer/xferint/protocol_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>

#include <cstring>
#include <string>
#include <vector>

using namespace winlib;
using winlib::testing::Drain;
using winlib::testing::RunUntil;
using xfer_test::ModuleHost;
using xfer_test::ModulePath;

namespace {

// Each test gets its own temporary directory and loads xferint.so in a ModuleHost of its own, so
// no profile carries over. The usual order is to open a ProfileFile, hand its handle to Init, and
// only then query, run or make pages. The module reads its settings during Init, so a test that
// wants other settings writes them to the profile first.
class ModuleContract : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before a test makes a window. A failed ASSERT_TRUE
        // in SetUp also keeps the test body from running without a directory.
        winlib::testing::TestApplication();
        ASSERT_TRUE(dir.Made());
    }
    testsupport::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string profilePath = dir / "comm.ini";
};

TEST_F(ModuleContract, LoadedByNameItOffersItsExportsAndDescription) {
    ModuleHost host(ModulePath("xferint.so"));
    ASSERT_TRUE(host.Loaded()) << host.LoadError();
    EXPECT_EQ(host.Description(), "NORVAcom external protocol Module");
}

TEST_F(ModuleContract, CallsOutOfOrderAreRefusedByTheHost) {
    ModuleHost host(ModulePath("xferint.so"));
    ProtocolAbilities out{};
    std::vector<unsigned long> pages;
    EXPECT_EQ(host.Query("ZModem Send", out), ModuleHost::kRefused);  // before InitModule
    EXPECT_EQ(host.CreatePages(pages), ModuleHost::kRefused);
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    // The first Init succeeded, so this refusal comes from the repetition and not from the
    // profile.
    EXPECT_EQ(host.Init(profile.handle), ModuleHost::kRefused);  // once
    EXPECT_EQ(host.DestroyPages(), ModuleHost::kRefused);        // only after CreatePages
}

TEST_F(ModuleContract, InitModuleDescribesTwelveProtocolsOnePageAndItsName) {
    ModuleHost host(ModulePath("xferint.so"));
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    const ProtocolModuleInfo& info = host.Info();
    EXPECT_EQ(info.protocol_count, 12);
    EXPECT_EQ(info.page_count, 1);
    EXPECT_STREQ(info.display_name, "Internal Protocols");
    EXPECT_EQ(info.reserved, 0u);
    // Comparing whole vectors fixes the order as well as the spelling: six receiving protocols,
    // then the same six for sending, which makes the 12 above. The uneven capitals, as in "Xmodem"
    // and "XModem 1K", are part of the names, since a query in other letter case finds nothing.
    EXPECT_EQ(
        host.ProtocolNames(),
        (std::vector<std::string>{"Xmodem Receive", "XModem 1K Receive", "YModem Receive", "YModem G Receive",
                                  "ZModem Receive", "ZedZap Receive", "Xmodem Send", "XModem 1K Send",
                                  "YModem Send", "YModem G Send", "ZModem Send", "ZedZap Send"}));
}

TEST_F(ModuleContract, EachProtocolTellsWhatARequestMustCarry) {
    ModuleHost host(ModulePath("xferint.so"));
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    struct Case {
        const char* name;
        uint8_t is_send, send_many, is_receive, names_from_sender;
    };
    // Neither 0 nor 1, so a field left alone can be told from one that was written. The receiving
    // protocols must leave it as it is; the sending ones overwrite it with 0 or 1.
    constexpr uint8_t kept = 0x5A;  // what the host left in send_many
    const Case cases[] = {
        {"Xmodem Receive", 0, kept, 1, 0}, {"XModem 1K Receive", 0, kept, 1, 0},
        {"YModem Receive", 0, kept, 1, 1}, {"YModem G Receive", 0, kept, 1, 1},
        {"ZModem Receive", 0, kept, 1, 1}, {"ZedZap Receive", 0, kept, 1, 1},
        {"Xmodem Send", 1, 0, 0, 0},       {"XModem 1K Send", 1, 0, 0, 0},
        {"YModem Send", 1, 1, 0, 0},       {"YModem G Send", 1, 1, 0, 0},
        {"ZModem Send", 1, 1, 0, 0},       {"ZedZap Send", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The 9s are wrong for every expected value, so a field the module forgets to fill fails
        // the test. For "Xmodem Receive", is_send goes from 9 to 0, send_many stays 0x5A,
        // is_receive becomes 1, and names_from_sender and reserved become 0.
        ProtocolAbilities out{9, kept, 9, 9, 9};
        ASSERT_EQ(host.Query(c.name, out), 0) << c.name;
        EXPECT_EQ(out.is_send, c.is_send) << c.name;
        EXPECT_EQ(out.send_many, c.send_many) << c.name;
        EXPECT_EQ(out.is_receive, c.is_receive) << c.name;
        EXPECT_EQ(out.names_from_sender, c.names_from_sender) << c.name;
        EXPECT_EQ(out.reserved, 0) << c.name;
    }
}

TEST_F(ModuleContract, NamesThatAreNotItsOwnChangeNothing) {
    ModuleHost host(ModulePath("xferint.so"));
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    // The first three differ from the module's own "ZModem Send" only in letter case or by a
    // trailing space, so they show that names are matched exactly.
    for (const char* name : {"zmodem send", "ZMODEM SEND", "ZModem Send ", "Kermit", ""}) {
        ProtocolAbilities out{7, 7, 7, 7, 7};
        EXPECT_EQ(host.Query(name, out), 1) << name;
        // All five bytes must still be 7: a query that does not know the name may not clear or
        // half fill the caller's structure.
        EXPECT_EQ(std::memcmp(&out, "\7\7\7\7\7", 5), 0) << name;
        EXPECT_EQ(host.Run({.protocol = name, .port = 0}, 5000), RequestNotOurs) << name;
    }
}

TEST_F(ModuleContract, ARequestWithoutTheFileItNeedsFailsWithoutAWindow) {
    ModuleHost host(ModulePath("xferint.so"));
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    // The name is the module's own, so the answer must be RequestFailed and not RequestNotOurs.
    // The request lists no file to send.
    EXPECT_EQ(host.Run({.protocol = "Xmodem Send", .port = 0}, 5000), RequestFailed);
}

TEST_F(ModuleContract, ATransferThatCannotBeSetUpFails) {
    ModuleHost host(ModulePath("xferint.so"));
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    // Passed where other tests pass an open descriptor, so the transfer has no line to work on.
    // Both protocols receive, so a missing file to send cannot be the cause of the failure.
    const int notOpen = 987;
    for (const char* protocol : {"ZModem Receive", "YModem Receive"})
        EXPECT_EQ(host.Run({.protocol = protocol, .port = notOpen}, 10000), RequestFailed) << protocol;
}

TEST_F(ModuleContract, TheLineSpeedOfFastLinesIsQuartered) {
    // 38400 / 4 = 9600 and 115200 / 4 = 28800, while 19200 and 2400 come back unchanged. The
    // lowest quartered speed therefore lies above 19200 and no higher than 38400.
    EXPECT_EQ(KitLineSpeed(38400), 9600u);
    EXPECT_EQ(KitLineSpeed(19200), 19200u);
    EXPECT_EQ(KitLineSpeed(115200), 28800u);
    EXPECT_EQ(KitLineSpeed(2400), 2400u);
}

// The settings page's controls, by id.
QAbstractButton* Button(HWND page, unsigned long id) {
    // Gives null when the control is not a button. The tests use the result directly, so the id
    // must belong to a check box or a radio button.
    return qobject_cast<QAbstractButton*>(WindowWidget(WindowFromId(page, id)));
}

TEST_F(ModuleContract, TheSettingsPageShowsTheSettingsAndReportsEachChange) {
    ProfileFile profile(profilePath.c_str(), 0);
    // Written before Init, which is when the module reads it. The default is 1, so an unchecked
    // box later proves that the value came from the profile.
    ASSERT_NE(profile.WriteInt("Internal Protocols", "SkipDup", 0), 0u);
    ModuleHost host(ModulePath("xferint.so"));
    ASSERT_EQ(host.Init(profile.handle), 0);

    std::vector<unsigned long> pages;
    ASSERT_EQ(host.CreatePages(pages), 0);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_NE(pages[0], 0u);
    EXPECT_TRUE(Button(pages[0], 102)->isChecked());   // " Resume": default 1
    EXPECT_TRUE(Button(pages[0], 104)->isChecked());   // "Auto Close Transfer Stats"
    EXPECT_FALSE(Button(pages[0], 105)->isChecked());  // "Skip Duplicates": 0 in the profile
    EXPECT_TRUE(Button(pages[0], 106)->isChecked());   // "Rename"
    EXPECT_EQ(QueryWindowText(WindowFromId(pages[0], 107)), "Y modem");
    Button(pages[0], 102)->click();
    // Lets pending events run, so that the label has followed the click before it is read.
    Drain();
    EXPECT_EQ(QueryWindowText(WindowFromId(pages[0], 107)), "Z & Y modem");
    // Returns Resume to 1. Reports follow the difference between the settings before and after,
    // not the clicks: two clicks on one box give none.
    Button(pages[0], 102)->click();
    ASSERT_EQ(host.DestroyPages(), 0);
    // A report still waiting in the queue would be missed by the count below, and the zero would
    // prove nothing.
    Drain();
    EXPECT_EQ(host.SetupChangedCount(), 0);  // back as it was: nothing changed

    ASSERT_EQ(host.CreatePages(pages), 0);
    Button(pages[0], 102)->click();
    Button(pages[0], 104)->click();
    Button(pages[0], 105)->click();
    ASSERT_EQ(host.DestroyPages(), 0);
    // One report for each of the three boxes clicked. They arrive through the event loop, hence
    // the wait instead of a direct comparison.
    EXPECT_TRUE(RunUntil([&] { return host.SetupChangedCount() == 3; }));
    EXPECT_EQ(profile.GetInt("Internal Protocols", "ZMRes", -1), -1);  // DestroyPages writes nothing

    ASSERT_EQ(host.SaveSetup(profile.handle), 0);
    // Each box was clicked once from its first state: 102 and 104 go from 1 to 0, and 105 goes
    // from 0 to 1.
    EXPECT_EQ(profile.GetInt("Internal Protocols", "ZMRes", -1), 0);
    EXPECT_EQ(profile.GetInt("Internal Protocols", "Auto Close", -1), 0);
    EXPECT_EQ(profile.GetInt("Internal Protocols", "SkipDup", -1), 1);
}

TEST_F(ModuleContract, SaveSetupWithoutThePagesWritesWhatInitModuleRead) {
    ProfileFile profile(profilePath.c_str(), 0);
    ASSERT_NE(profile.WriteInt("Internal Protocols", "Auto Close", 0), 0u);
    ModuleHost host(ModulePath("xferint.so"));
    ASSERT_EQ(host.Init(profile.handle), 0);
    std::string saved = dir / "saved.ini";
    // A second file keeps the proof honest: in the first one "Auto Close" is already 0, whether
    // SaveSetup writes it or not.
    ProfileFile target(saved.c_str(), 0);
    ASSERT_EQ(host.SaveSetup(target.handle), 0);
    EXPECT_EQ(target.GetInt("Internal Protocols", "ZMRes", -1), 1);       // default
    EXPECT_EQ(target.GetInt("Internal Protocols", "Auto Close", -1), 0);  // as read
    EXPECT_EQ(target.GetInt("Internal Protocols", "SkipDup", -1), 1);     // default
}

}  // namespace
