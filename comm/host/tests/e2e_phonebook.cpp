// The dialing directory as a user meets it, in tmux: an entry made in the
// form, called with Enter, its login script answering the board, the session
// ended and the directory back with the call counted; and a modem that is
// busy twice, redialled until it connects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "fake_modem.h"
#include "setup/modem_list.h"
#include "testsupport/files.h"
#include "testsupport/loopback_listener.h"
#include "testsupport/socat_cable.h"
#include "testsupport/vio_pane.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;

// The kaltrix under test runs in a tmux session named "d", so every key press and screen read in
// these tests has to name "d" as its target. Settings live below the fixture's own directory,
// where a test can write them before the start and read the phone book back afterwards.
class Directory : public VioPane {
protected:
    fs::path Settings() const { return dir_ / "config/kaltrix"; }
    std::string Book() const { return ReadFile(Settings() / "phonebook.ini"); }
    std::string Shown() {
        std::string text;
        for (const std::string& line : Screen("d")) text += line + "\n";
        return text;
    }
    // Replacing the modes gives the owner alone access, whatever the umask was. A second call is
    // harmless: existing directories are no error and files in them stay, so a test may call this,
    // write its settings, and then call StartKaltrix, which calls it again.
    void MakeSettings() {
        fs::create_directories(Settings());
        fs::permissions(dir_ / "config", fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(Settings(), fs::perms::owner_all, fs::perm_options::replace);
    }
    // kaltrix with these arguments alone in a pane of its own ("d"), with the
    // test's settings places.
    void StartKaltrix(const std::vector<std::string>& arguments) {
        MakeSettings();
        // The -e options put both XDG directories into the new session's environment, so that
        // kaltrix finds the settings prepared here. What follows the options is the command, so
        // the caller's arguments must come last.
        std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25", "-s", "d", "-c", dir_.string(),
                                         "-e", "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "-e",
                                         "XDG_STATE_HOME=" + (dir_ / "state").string(), vio_pane::kBin + "/kaltrix"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        Tmux(args);
    }
    // Types into the form's field what it should hold, replacing what it holds.
    void Field(const std::string& label, const std::string& value, std::size_t erase = 0) {
        // Waiting for the label keeps the keys from landing in the field before. A failed wait
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(WaitFor([&] { return ScreenHas(label, "d"); })) << label;
        // The caller gives the number of characters to delete; with 0 the value is typed after
        // whatever is there. An empty value sends Enter alone.
        for (std::size_t i = 0; i < erase; ++i) Keys({"BSpace"}, "d");
        if (!value.empty()) Tmux({"send-keys", "-t", "d", "-l", value});
        Keys({"Enter"}, "d");
    }
};

TEST_F(Directory, AnEntryMadeInTheFormIsCalledItsScriptLogsInAndTheCallIsCounted) {
    Listener board;
    std::string heard;
    // Declared after the listener and the string it refers to, the thread is destroyed, and so
    // joined, before either of them goes away.
    std::jthread far([&] {
        if (!board.Accept()) return;
        board.Send("Welcome to the test board\r\nlogin: ");
        // Six bytes are "guest" and its carriage return; the greeting takes the first five, giving
        // "Hello guest".
        heard = board.Receive(6);
        board.Send("\r\nHello " + heard.substr(0, 5) + "\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        close(board.peer);
        board.peer = -1;
    });
    const fs::path script = dir_ / "login.rex";
    // In REXX '0d'x is a carriage return, and || joins it on without a blank, so the board
    // receives exactly "guest\r".
    WriteFile(script, "if CommWaitFor('login:', 20) then call CommSend 'guest' || '0d'x\nexit 0\n");
    StartKaltrix({"--phonebook"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("no entries yet", "d"); })) << Log("d");
    Keys({"IC"}, "d");  // Insert
    Field("Name:", "Test Board");
    Field("Line (", "tcp", 6);
    Field("Address (", board.Address());
    Field("Terminal (", "");
    Field("Character set (", "");
    Field("Login script (", script.string());
    Field("Its arguments:", "");
    Field("Download directory (", "");
    Field("Notes:", "a board of the test's own");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Test Board", "d") && ScreenHas("never called", "d"); }))
        << Book();
    Keys({"Enter"}, "d");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Welcome to the test board", "d"); }));
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Hello guest", "d"); })) << "the entry's login script answered";
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("press a key", "d"); }));
    Keys({"x"}, "d");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("1 calls", "d"); })) << Book() << Shown();
    // The far thread writes the string, so it may be read only after the join.
    far.join();
    EXPECT_EQ(heard, "guest\r");
    const std::string book = Book();
    EXPECT_NE(book.find("Calls=1"), std::string::npos) << book;
    // Only the start of the value is compared, as the time of the call differs with each run.
    EXPECT_NE(book.find("LastCall=20"), std::string::npos) << book;
    EXPECT_NE(book.find("Notes=a board of the test's own"), std::string::npos) << book;
    Keys({"q"}, "d");
    EXPECT_TRUE(WaitFor([&] { return Show("#{pane_dead}", "d") == "1" || Tmux({"has-session", "-t", "d"}).empty(); }));
}

TEST_F(Directory, AModemThatIsBusyIsRedialledUntilItConnects) {
    testsupport::SocatCable cable;
    cable.Plug(dir_);
    ASSERT_TRUE(fs::exists(cable.device));
    int peer = open(cable.peer.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    // The replies are listed in dialing order: two busy calls, then the one that connects.
    FakeModem modem(peer, std::vector<std::string>{"\r\nBUSY\r\n", "\r\nBUSY\r\n", "\r\nCONNECT 9600\r\n"});
    MakeSettings();
    std::vector<setup::ModemRecord> modems = setup::BuiltInModems();
    modems[0].timeoutSeconds = 5;
    // The temporary stream closes at the end of this statement, so the list is completely written
    // before kaltrix starts.
    std::ofstream(Settings() / "modem.lst", std::ios::binary) << setup::EncodeModemList(modems);
    WriteFile(Settings() / "comm.ini", "[ComServer]\nRedialPause=1\nRedialRounds=5\n");
    // The entry names its modem by the same record name that was just written to modem.lst.
    WriteFile(Settings() / "phonebook.ini", "[Dial-up Board]\nLine=modem\nAddress=" + cable.device + "\nModem=" +
                                                modems[0].name + "\nNumber=5551234\n");
    StartKaltrix({"Dial-up"});  // an entry's name (its start) alone calls it
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Round 2 of 5", "d"); })) << Book() << Shown() << modem.Received();
    // The first and last "ATD" differ only once there are two dials; with none, both searches give
    // npos and the wait continues.
    ASSERT_TRUE(WaitFor([&] { return modem.Received().find("ATD") != modem.Received().rfind("ATD"); }));
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "d") == "1"; })) << "the third call connects";
    ASSERT_EQ(write(peer, "Welcome, caller\r\n", 17), 17);
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Welcome, caller", "d"); }));
    std::size_t dials = 0;
    // Moving one past each match finds the next dial, and npos ends the loop.
    for (std::size_t at = 0; (at = modem.Received().find("ATD", at)) != std::string::npos; ++at) ++dials;
    EXPECT_EQ(dials, 3u) << modem.Received();
    Keys({"C-]", "q"}, "d");
    // The book is written as the call is placed and again with its result.
    EXPECT_TRUE(WaitFor([&] {
        const std::string book = Book();
        // The busy calls count too, so three dials make Calls=3.
        return book.find("Calls=3") != std::string::npos && book.find("LastResult=connected") != std::string::npos;
    })) << Book();
    close(peer);
}

}  // namespace
