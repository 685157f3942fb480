// Transfers in a windowed session end to end, on a virtual X display, with
// lrzsz on the far end of the line: an automatic Zmodem download shows the
// module's status window on the display while it runs, lands whole and
// closes the window, or ends on both sides at the terminal's Esc; the Transfer menu sends two files to rz
// through the protocol list and the file dialog, driven by keys, and receives a file from sx into the name
// the file dialog gives; backing out of either dialog starts nothing and the session goes on; a dialog left
// open does not keep the window from closing when the session ends; the
// Transfer menu's "Capture to file..." starts a capture into the name the
// file dialog offers and stops it again.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "comm/tterm/pm/tests/pm_session.h"
#include "corelib/profile.h"
#include "testsupport/files.h"

namespace {

using namespace std::chrono_literals;
using termpm_e2e::WaitFor;
using testsupport::Bin;
using testsupport::ReadFile;

// The title xferint gives its status window for a Zmodem download.
constexpr const char* kDownloadBox = "Zmodem Receive";

class PMTransfer : public termpm_e2e::PMSession {
protected:
    std::string Offer(const std::string& name, std::size_t size) {
        const std::vector<uint8_t> bytes = testsupport::RandomBytes(size, static_cast<uint32_t>(size));
        testsupport::WriteFile(dir_ / name, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // A visible window whose whole title is `title`, or "".
    std::string Visible(const std::string& title) {
        std::istringstream found(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
        std::string id;
        found >> id;
        return id;
    }
    // Waits for the dialog, gives it the keyboard and types `keys` into it.
    bool TypeInto(const std::string& title, const std::vector<std::string>& keys,
                  const std::string& text = "") {
        std::string dialog;
        if (!WaitFor([&] { return !(dialog = Visible(title)).empty(); })) return false;
        Focus(dialog);
        if (!text.empty()) Tool({"xdotool", "type", "--delay", "20", text});
        Keys(keys);
        return true;
    }
    bool InLog(const std::string& text) { return Log().find(text) != std::string::npos; }
};

TEST_F(PMTransfer, AnAutomaticDownloadShowsTheStatusWindowWhileItRunsAndLandsWhole) {
    const std::string sent = Offer("board.bin", 1500000);
    const std::string down = (dir_ / "down").string();
    std::filesystem::create_directory(dir_ / "down");
    // At 300 kB/s the transfer takes about five seconds: time to look.
    Start({"--term", "pmvtterm", "--download-dir", down},
          "echo before-the-transfer; " + Bin("termpm_paced_line") +
              " 300000 sz board.bin; echo $? > sz.code; stty raw -echo; touch ready; head -c 5 > typed.out");
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    Focus(terminal);

    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = Visible(kDownloadBox)).empty(); })) << Log();
    // On the screen, and drawn over whatever it covers.
    const std::vector<int> at = Geometry(box);
    ASSERT_GT(at[2], 100) << "width";
    ASSERT_GT(at[3], 100) << "height";
    EXPECT_GE(at[0], 0);
    EXPECT_GE(at[1], 0);
    EXPECT_LE(at[0] + at[2], 1280);
    EXPECT_LE(at[1] + at[3], 1024);
    const QImage screen = Grab("root");
    const QImage own = Grab(box);
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(own.isNull());
    const QPoint corner(4, 4);
    EXPECT_EQ(screen.pixelColor(QPoint(at[0], at[1]) + corner), own.pixelColor(corner))
        << "nothing covers the status window";
    std::istringstream focused(Tool({"xdotool", "getwindowfocus", "-f"}));
    std::string focus;
    focused >> focus;
    EXPECT_EQ(focus, terminal) << "the status window leaves the keyboard with the terminal";

    std::string code;
    ASSERT_TRUE(WaitFor([&] { return !(code = ReadFile(dir_ / "sz.code")).empty(); })) << Log();
    EXPECT_EQ(code, "0\n");
    EXPECT_EQ(ReadFile(dir_ / "down" / "board.bin"), sent);
    EXPECT_TRUE(WaitFor([&] { return Visible(kDownloadBox).empty(); })) << "the window closes after";
    // The module's window closes before the host has the line back; keys
    // typed until then are the transfer's (Esc aborts it), not the line's.
    EXPECT_TRUE(WaitFor([&] { return InLog("ZModem Receive: completed"); })) << Log();

    // The session goes on, the keyboard still with the terminal.
    ASSERT_TRUE(Ready()) << Log();
    Keys({"a", "f", "t", "e", "r"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "typed.out"), "after") << Log();
}

TEST_F(PMTransfer, CaptureToFileStartsWithTheOfferedNameAndStopsFromTheMenu) {
    Start({"--term", "pmvtterm"}, "stty -echo; touch ready; read x; echo \"typed: $x\"; touch done; exec sleep 60");
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    ASSERT_TRUE(Ready());
    Focus(terminal);
    Keys({"alt+t", "c"});
    ASSERT_TRUE(TypeInto("Capture the session into", {"Return"})) << Log();
    const std::string started = "capturing (text) to ";
    ASSERT_TRUE(WaitFor([&] { return InLog(started); })) << Log();
    const std::string log = Log();
    const std::size_t at = log.find(started) + started.size();
    const std::string file = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(file.find("/kaltrix/kaltrix-"), std::string::npos) << file;
    Focus(terminal);
    Keys({"h", "i", "Return"});
    ASSERT_TRUE(Ready("done")) << Log();
    Keys({"alt+t", "c"});
    ASSERT_TRUE(WaitFor([&] { return InLog("capture ended: "); })) << Log();
    EXPECT_NE(ReadFile(file).find("typed: hi\n"), std::string::npos) << ReadFile(file);
}

TEST_F(PMTransfer, EscInTheTerminalAbortsTheDownloadAndTheMenuWaitsForTheEnd) {
    Offer("huge.bin", 8u << 20);
    std::filesystem::create_directory(dir_ / "down");
    Start({"--term", "pmvtterm", "--download-dir", (dir_ / "down").string()},
          Bin("termpm_paced_line") + " 200000 sz huge.bin; echo $? > sz.code; exec sleep 60");
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    Focus(terminal);
    ASSERT_TRUE(WaitFor([&] { return !Visible(kDownloadBox).empty(); })) << Log();
    // One transfer at a time: the Transfer menu is off meanwhile.
    std::this_thread::sleep_for(700ms);  // the first state record has arrived
    Keys({"alt+u"});
    EXPECT_FALSE(WaitFor([&] { return !Visible("Upload").empty(); }, 1500ms));
    Keys({"Escape"});
    std::string code;
    EXPECT_TRUE(WaitFor([&] { return !(code = ReadFile(dir_ / "sz.code")).empty(); })) << Log();
    EXPECT_NE(code, "0\n");
    EXPECT_TRUE(WaitFor([&] { return Visible(kDownloadBox).empty(); }));
    EXPECT_TRUE(WaitFor([&] { return InLog("ZModem Receive: failed"); })) << Log();
    // And on again after the end.
    Keys({"alt+u"});
    EXPECT_TRUE(TypeInto("Upload", {"Escape"})) << Log();
}

TEST_F(PMTransfer, TheTransferMenuSendsTwoFilesToRz) {
    const std::string first = Offer("first.bin", 600000);
    const std::string second = Offer("second file.txt", 3000);
    std::filesystem::create_directory(dir_ / "in");
    Start({"--term", "pmvtterm"}, "cd in; touch ../ready; " + Bin("termpm_paced_line") +
                                      " 300000 rz; echo $? > ../rz.code; exec sleep 60");
    ASSERT_TRUE(Ready());
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    Focus(terminal);
    Keys({"alt+u"});
    // Typing a name in the list selects it.
    ASSERT_TRUE(TypeInto("Upload", {"Return"}, "ZModem S")) << Log();
    const std::string names =
        "\"" + (dir_ / "first.bin").string() + "\" \"" + (dir_ / "second file.txt").string() + "\"";
    ASSERT_TRUE(TypeInto("Upload with ZModem Send", {"Return"}, names)) << Log();

    // The module's status window shows while the files go, and closes after.
    EXPECT_TRUE(WaitFor([&] { return !Visible("Zmodem Send").empty(); })) << Log();
    std::string code;
    ASSERT_TRUE(WaitFor([&] { return !(code = ReadFile(dir_ / "rz.code")).empty(); })) << Log();
    EXPECT_EQ(code, "0\n");
    EXPECT_TRUE(WaitFor([&] { return Visible("Zmodem Send").empty(); }));
    EXPECT_EQ(ReadFile(dir_ / "in" / "first.bin"), first);
    EXPECT_EQ(ReadFile(dir_ / "in" / "second file.txt"), second);
    EXPECT_TRUE(WaitFor([&] { return InLog("ZModem Send: completed"); })) << Log();
}

TEST_F(PMTransfer, AnXmodemDownloadAsksForTheFileToReceiveInto) {
    // A whole number of blocks: Xmodem pads the last one.
    const std::string sent = Offer("board.bin", 10240);
    std::filesystem::create_directory(dir_ / "down");
    Start({"--term", "pmvtterm"}, "touch ready; sx board.bin; echo $? > sx.code; exec sleep 60");
    ASSERT_TRUE(Ready());
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    Focus(terminal);
    Keys({"alt+d"});
    ASSERT_TRUE(TypeInto("Download", {"Return"}, "Xmodem R")) << Log();
    ASSERT_TRUE(
        TypeInto("Download with Xmodem Receive into", {"Return"}, (dir_ / "down" / "got.bin").string()))
        << Log();

    std::string code;
    ASSERT_TRUE(WaitFor([&] { return !(code = ReadFile(dir_ / "sx.code")).empty(); })) << Log();
    EXPECT_EQ(code, "0\n");
    EXPECT_EQ(ReadFile(dir_ / "down" / "got.bin"), sent);
}

TEST_F(PMTransfer, BackingOutOfEitherDialogStartsNothing) {
    // The list opens on the default of the user's comm.ini: Enter takes it.
    ProfileFile((UserPlace() / "comm.ini").c_str(), 1).WriteString("ComServer", "DefUploadProt", "YModem Send");
    Start({"--term", "pmvtterm"}, "stty raw -echo; touch ready; head -c 2 > typed.out");
    ASSERT_TRUE(Ready());
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();

    // Esc in the protocol list.
    Focus(terminal);
    Keys({"alt+d"});
    ASSERT_TRUE(TypeInto("Download", {"Escape"})) << Log();
    EXPECT_TRUE(WaitFor([&] { return Visible("Download").empty(); }));
    // A protocol taken, then Esc in the file dialog.
    Focus(terminal);
    Keys({"alt+u"});
    ASSERT_TRUE(TypeInto("Upload", {"Return"})) << Log();
    ASSERT_TRUE(TypeInto("Upload with YModem Send", {"Escape"})) << Log();
    EXPECT_TRUE(WaitFor([&] { return Visible("Upload with .*").empty(); }));

    // Nothing went to the host, nothing to the line: the program still
    // reads what is typed.
    Focus(terminal);
    Keys({"o", "k"});
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(ReadFile(dir_ / "typed.out"), "ok");
    EXPECT_FALSE(InLog("transfer with")) << Log();
}

TEST_F(PMTransfer, TheSessionsEndClosesATransferDialogLeftOpen) {
    Start({"--term", "pmvtterm"}, "touch ready; while [ ! -e done ]; do sleep 0.1; done");
    ASSERT_TRUE(Ready());
    const std::string terminal = Window("pmvtterm");
    ASSERT_FALSE(terminal.empty()) << Log();
    Focus(terminal);
    Keys({"alt+u"});
    ASSERT_TRUE(TypeInto("Upload", {"Return"})) << Log();
    ASSERT_TRUE(WaitFor([&] { return !Visible("Upload with .*").empty(); })) << Log();

    testsupport::WriteFile(dir_ / "done", "");
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_FALSE(InLog("did not end")) << "the window ended when asked, dialog and all\n" << Log();
}

}  // namespace
