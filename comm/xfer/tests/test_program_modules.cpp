// The m2zmodem and C-Kermit modules loaded by the test host and run against
// real peers (lrzsz, kermit) on the far end of a pseudo-terminal: the files
// arrive intact under their own names, names never run anything, only a
// path the user chose is stored, and neither a dying peer nor a program that cannot start leaves
// the module waiting.
#include "corelib/profile.h"
#include "module_host.h"
#include "offscreen_app.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/param_name.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testsupport;
using xfer_test::ModuleHost;
using xfer_test::ModulePath;

namespace {

// Upper limit in milliseconds for one wait on a request or a peer. It only has to be longer than a
// slow but healthy transfer; reaching it means that something hangs.
constexpr int kLimitMs = 90000;
// If a shell ever took this name as a command, the part after the semicolon would run touch with
// the output of id, which begins with "uid=", and leave a file whose name starts with "xuid".
// ExpectNothingRan looks for that prefix.
const std::string kOddName = "a b;touch x$(id).txt";

// Keeps the two ends of a transfer apart: module_dir holds what the module sends or receives,
// peer_dir what the other program does, and dir the profile. A transfer is then checked by
// comparing files of the same name in both directories.
class ProgramModule : public ::testing::Test {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        ASSERT_TRUE(dir.Made() && module_dir.Made() && peer_dir.Made());
    }
    // Loads and initialises the module; m2zmodem is the build's.
    void Init(ModuleHost& host, const char* application, const std::string& program) {
        ASSERT_TRUE(host.Loaded()) << host.LoadError();
        ProfileFile profile(profile_path.c_str(), 0);
        // Must come before Init, because the module takes the program's path from the profile at
        // that moment.
        profile.WriteString(application, "Path", program.c_str());
        ASSERT_EQ(host.Init(profile.handle), 0);
    }
    // Nothing in either directory was made by running a name.
    void ExpectNothingRan() {
        // Looks only at the top level of both directories, since a command run at either end could
        // have left its file there.
        for (const TempDir* d : {&module_dir, &peer_dir})
            for (const auto& entry : std::filesystem::directory_iterator(d->path()))
                EXPECT_NE(entry.path().filename().string().rfind("xuid", 0), 0u) << entry.path();
    }
    void ExpectSame(const std::string& name) {
        EXPECT_EQ(ReadBytes(module_dir / name), ReadBytes(peer_dir / name)) << name;
        // Two empty results would compare equal, so the comparison above proves a transfer only
        // together with this check.
        EXPECT_FALSE(ReadBytes(module_dir / name).empty()) << name;
    }

    TempDir dir;
    TempDir module_dir{"module-files"};
    TempDir peer_dir{"peer-files"};
    std::string profile_path = dir / "comm.ini";
};

// The peer starts in its own directory, so received files land there and bare names to send are
// found there. Kermit is told "-l 3" and so needs the line as descriptor 3; rz and sz get it
// through lineFd.
ChildOptions PeerOn(const TempDir& where, int line, bool as_descriptor_3) {
    ChildOptions options;
    options.cwd = where.path().string();
    (as_descriptor_3 ? options.passFd : options.lineFd) = line;
    return options;
}

struct PeerCase {
    const char* name;
    const char* module;
    const char* application;
    const char* protocol;
    // Decides which directory holds the originals, and whether the file names go into the module's
    // request or onto the peer's command line.
    bool module_sends;
    std::vector<std::string> peer;  // given the files when it sends; descriptor 3 is the line for kermit
};

const PeerCase kPeers[] = {
    {"M2zZmodemSend", "xferm2z.so", "M2Zmodem", "m2z-Zmodem Send", true, {"rz", "-q"}},
    {"M2zZmodemReceive", "xferm2z.so", "M2Zmodem", "m2z-Zmodem Receive", false, {"sz", "-q"}},
    {"KermitUpload", "xferkermit.so", "CKermit", "CKERMIT upload", true, {"kermit", "-l", "3", "-i", "-r"}},
    {"KermitDownload",
     "xferkermit.so",
     "CKermit",
     "CKERMIT download",
     false,
     {"kermit", "-l", "3", "-i", "-s"}},
};

class ProgramModulePeer : public ProgramModule, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(ProgramModulePeer, TwoFilesArriveIntactAndNamesRunNothing) {
    const PeerCase& c = GetParam();
    const bool kermit = std::string(c.module) == "xferkermit.so";
    ModuleHost host(ModulePath(c.module));
    Init(host, c.application, kermit ? "/usr/bin/kermit" : Bin("m2zmodem"));
    const std::vector<std::string> names = {kOddName, "plain.bin"};
    const TempDir& sender = c.module_sends ? module_dir : peer_dir;
    // The sizes are 40000 and 40999 bytes and the seeds 1 and 2, so a truncated file, or two files
    // swapped, cannot pass as equal.
    for (size_t i = 0; i < names.size(); ++i)
        WriteFile(sender / names[i], RandomBytes(40000 + 999 * i, static_cast<uint32_t>(i + 1)));

    PtyPair line;
    ASSERT_GE(line.master(), 0);
    std::vector<std::string> peer = c.peer;
    // Bare names are enough for the peer, which runs in peer_dir; the module is given full paths
    // further down.
    if (!c.module_sends) peer.insert(peer.end(), names.begin(), names.end());
    // Started before the request, because Run returns only when the request has ended and the
    // module needs someone to talk to meanwhile.
    Child peer_run(peer, PeerOn(peer_dir, line.master(), kermit));
    ModuleHost::Request request{.protocol = c.protocol, .port = line.slave()};
    if (c.module_sends)
        for (const std::string& name : names) request.files.push_back((module_dir / name).string());
    const std::string download = module_dir.path().string();
    if (!c.module_sends) request.download_dir = download.c_str();

    EXPECT_EQ(host.Run(request, kLimitMs), RequestCompleted);
    int status = -1;
    // The peer must have exited before the files are compared, or its last writes might still be
    // missing. Its exit status of 0 shows that it, too, took the transfer as complete.
    ASSERT_TRUE(peer_run.Wait(kLimitMs, status));
    EXPECT_EQ(status, 0);
    for (const std::string& name : names) ExpectSame(name);
    ExpectNothingRan();
}

INSTANTIATE_TEST_SUITE_P(Peers, ProgramModulePeer, ::testing::ValuesIn(kPeers), ParamName());

class ProgramModuleSearch : public ProgramModule,
                            public ::testing::WithParamInterface<xfer_test::ProgramModuleCase> {};

// Neither here nor on PATH: the suite's own m2zmodem, in the bin/ of the
// tree the module was loaded from. What the module found is shown on its
// path page but never stored; a path the user gives there is, until the
// user empties the field again.
TEST_F(ProgramModule, TheSuitesOwnProgramIsFoundBesideItsModulesAndOnlyAChosenPathIsStored) {
    const char* path = std::getenv("PATH");
    // A copy, because the text getenv points to may change with the setenv that follows.
    const std::string saved = path != nullptr ? path : "";
    // Points PATH at a directory without an m2zmodem, so only the suite's own bin/ is left to find
    // one. The old value comes back right after Init.
    setenv("PATH", dir.path().c_str(), 1);
    InDirectory here(dir.path());
    ModuleHost host(ModulePath("xferm2z.so"));
    ProfileFile profile(profile_path.c_str(), 0);
    ASSERT_EQ(host.Init(profile.handle), 0);
    setenv("PATH", saved.c_str(), 1);
    auto stored = [&] {
        ProfileFile read(profile_path.c_str(), 0);
        char text[512] = "";
        read.GetString("M2Zmodem", "Path", text, sizeof text, "<none>");
        return std::string(text);
    };
    // Goes once through opening the pages, editing and saving, and returns what the field showed
    // before the edit. A null pointer leaves the field alone, while a pointer to an empty string
    // clears it. The pages are destroyed before SaveSetup, as in the page tests below.
    auto save_with_field = [&](const std::string* text) {
        std::vector<unsigned long> pages;
        if (host.CreatePages(pages) != 0 || pages.empty()) return std::string("no pages");
        const std::string shown = winlib::QueryWindowText(winlib::WindowFromId(pages[0], 104));
        if (text != nullptr) winlib::SetWindowText(winlib::WindowFromId(pages[0], 104), text->c_str());
        host.DestroyPages();
        host.SaveSetup(profile.handle);
        return shown;
    };
    // The expected path is resolved to its canonical form, so the module has to show the real
    // location without links or "..".
    EXPECT_EQ(std::filesystem::path(save_with_field(nullptr)), std::filesystem::canonical(Bin("m2zmodem")));
    EXPECT_EQ(stored(), "<none>");
    const std::string chosen = "/opt/m2z/m2zmodem", none;
    save_with_field(&chosen);
    EXPECT_EQ(stored(), chosen);
    // The return value shows the chosen path still in the field when the pages open again;
    // clearing it then removes the entry, as the next check tells.
    EXPECT_EQ(save_with_field(&none), chosen);
    EXPECT_EQ(stored(), "<none>");
}

TEST_P(ProgramModuleSearch, ProgramThatCannotStartEndsTheWait) {
    ModuleHost host(ModulePath(GetParam().module));
    Init(host, GetParam().application, (dir / "no-such-program").string());
    PtyPair line;
    // Takes a name from the module's own list, so the same test serves each module in
    // kProgramModules without knowing its protocols.
    ModuleHost::Request request{.protocol = host.ProtocolNames().back(), .port = line.slave()};
    const std::string download = module_dir.path().string();
    request.download_dir = download.c_str();
    // RequestCompleted means here that the request came to its end, not that data moved: no
    // program ever ran.
    EXPECT_EQ(host.Run(request, kLimitMs), RequestCompleted);
}

INSTANTIATE_TEST_SUITE_P(Modules, ProgramModuleSearch, ::testing::ValuesIn(xfer_test::kProgramModules),
                         ParamName());

TEST_F(ProgramModule, RequestWithoutNotifyWindowStillEnds) {
    ModuleHost host(ModulePath("xferkermit.so"));
    // Exits at once with a failure and never speaks the protocol, so the module has to notice the
    // end of the program by itself, with no window given for notices.
    Init(host, "CKermit", "/bin/false");
    PtyPair line;
    ModuleHost::Request request{.protocol = "CKERMIT download", .port = line.slave()};
    const std::string download = module_dir.path().string();
    request.download_dir = download.c_str();
    request.notify_window = false;
    EXPECT_EQ(host.Run(request, kLimitMs), RequestCompleted);
}

TEST_F(ProgramModule, PeerThatDiesEndsTheWait) {
    ModuleHost host(ModulePath("xferm2z.so"));
    Init(host, "M2Zmodem", Bin("m2zmodem"));
    // 32 << 20 is 33,554,432 bytes, enough to keep the transfer busy when the peer is killed after
    // 200 ms.
    WriteFile(module_dir / "big.bin", RandomBytes(32 << 20, 7));
    PtyPair line;
    ASSERT_GE(line.master(), 0);
    Child peer({"rz", "-q"}, PeerOn(peer_dir, line.master(), false));
    // The peer has its own copy of this end by now. With the test's copy closed, killing the peer
    // closes the last one, and the module's side sees the line hang up; a copy kept here would
    // hold the line open with nobody behind it.
    line.CloseMaster();
    ModuleHost::Request request{
        .protocol = "m2z-Zmodem Send", .port = line.slave(), .files = {(module_dir / "big.bin").string()}};
    bool killed = false;
    const int64_t start = NowMs();
    EXPECT_EQ(host.Run(request, kLimitMs, nullptr,
                       [&] {
                           // Called again and again while Run waits. The 200 ms give the transfer
                           // time to begin, and the flag keeps the signal to a single one.
                           if (!killed && NowMs() - start > 200) {
                               peer.Signal(SIGKILL);
                               killed = true;
                           }
                       }),
              RequestCompleted);
    // Without this the test would also pass if the request had ended by itself before the kill.
    EXPECT_TRUE(killed);
}

}  // namespace

namespace {

QAbstractButton* Button(winlib::HWND page, unsigned long id) {
    return qobject_cast<QAbstractButton*>(winlib::WindowWidget(winlib::WindowFromId(page, id)));
}

TEST_F(ProgramModule, M2zPagesShowTheSettingsAndReportEachChange) {
    ModuleHost host(ModulePath("xferm2z.so"));
    Init(host, "M2Zmodem", "/opt/m2z/m2zmodem");
    std::vector<unsigned long> pages;
    ASSERT_EQ(host.CreatePages(pages), 0);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(winlib::QueryWindowText(winlib::WindowFromId(pages[0], 104)), "/opt/m2z/m2zmodem");
    EXPECT_EQ(winlib::QueryWindowText(winlib::WindowFromId(pages[1], 101)), "M2zmodem");
    EXPECT_TRUE(Button(pages[1], 102)->isChecked());   // "Check for Carrier": default 1
    EXPECT_FALSE(Button(pages[1], 114)->isChecked());  // "Enable Resume"
    EXPECT_TRUE(Button(pages[1], 109)->isChecked());   // "Normal"
    ASSERT_EQ(host.DestroyPages(), 0);
    winlib::testing::Drain();
    // Opening and closing the pages without an edit must not count as a change.
    EXPECT_EQ(host.SetupChangedCount(), 0);

    ASSERT_EQ(host.CreatePages(pages), 0);
    // 3 + 200 = 203 characters, more than the field takes. It keeps the first 150, which are "/x/"
    // and 147 times "p", as checked at the end.
    winlib::SetWindowText(winlib::WindowFromId(pages[0], 104), ("/x/" + std::string(200, 'p')).c_str());
    Button(pages[1], 102)->click();
    Button(pages[1], 114)->click();
    Button(pages[1], 111)->click();
    ASSERT_EQ(host.DestroyPages(), 0);
    // Four edits, four reports: the path, the two check boxes, and the choice of 111 in place of
    // "Normal".
    EXPECT_TRUE(winlib::testing::RunUntil([&] { return host.SetupChangedCount() == 4; }));
    ProfileFile profile(profile_path.c_str(), 0);
    ASSERT_EQ(host.SaveSetup(profile.handle), 0);
    // Compares the whole value, so with 102 switched off and 114 on, no bit besides 0x80 may be
    // set.
    EXPECT_EQ(profile.GetInt("M2Zmodem", "Flag", -1), 0x80);
    EXPECT_EQ(profile.GetInt("M2Zmodem", "Priority", -1), 2);
    char path[512] = "";
    profile.GetString("M2Zmodem", "Path", path, sizeof path, "");
    EXPECT_EQ(std::string(path), "/x/" + std::string(147, 'p'));  // the field keeps 150 characters
}

TEST_F(ProgramModule, KermitPagesShowTheSettingsAndReportEachChange) {
    ModuleHost host(ModulePath("xferkermit.so"));
    Init(host, "CKermit", "/usr/bin/kermit");
    std::vector<unsigned long> pages;
    ASSERT_EQ(host.CreatePages(pages), 0);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(
        winlib::QueryWindowText(winlib::WindowFromId(pages[0], 102)),
        "The ckermit executable has been found in the following directory. You may change it if necessary.");
    EXPECT_EQ(winlib::QueryWindowText(winlib::WindowFromId(pages[1], 106)), "1024");
    EXPECT_EQ(winlib::QueryWindowText(winlib::WindowFromId(pages[1], 109)), "4");
    EXPECT_TRUE(Button(pages[1], 102)->isChecked());  // "Binary File": default 1
    winlib::SetWindowText(winlib::WindowFromId(pages[1], 106), "2048");
    winlib::SetWindowText(winlib::WindowFromId(pages[1], 109), "many");  // not a number: kept
    Button(pages[1], 105)->click();
    ASSERT_EQ(host.DestroyPages(), 0);
    // Three controls were touched but only two reports are due, for 106 and 105: the text "many"
    // leaves the window size at 4, so nothing changed there.
    EXPECT_TRUE(winlib::testing::RunUntil([&] { return host.SetupChangedCount() == 2; }));
    ProfileFile profile(profile_path.c_str(), 0);
    ASSERT_EQ(host.SaveSetup(profile.handle), 0);
    EXPECT_EQ(profile.GetInt("CKermit", "RecPac", -1), 2048);
    EXPECT_EQ(profile.GetInt("CKermit", "WinSize", -1), 4);
    EXPECT_EQ(profile.GetInt("CKermit", "Flag", -1), 0x09);
}

}  // namespace
