// What the user asks of kaltrix in a text-mode terminal, end to end through
// kaltrix in a tmux pane with lrzsz on the line: Ctrl+] u sends files to a real
// rz, Ctrl+] d receives from a real sz, backing out of the menu or the prompt
// leaves the screen exactly as it was, the line's output meanwhile goes on
// under the menu, a partial download resumes when "ZMRes" is set, and Ctrl+] r
// runs a script whose PULL is answered on the bottom line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "corelib/profile.h"
#include "giomt/partial_mark.h"
#include "testsupport/files.h"
#include "testsupport/vio_pane.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;
namespace fs = std::filesystem;

class VioTransfer : public VioPane {
protected:
    void SetUp() override {
        VioPane::SetUp();
        fs::create_directory(downloads_);
    }
    void TearDown() override {
        if (!HasFailure()) return;
        for (const std::string& line : Screen()) std::cerr << line << "\n";
        std::cerr << Log();
    }
    // viovtterm in an 80x24 pane, the line a shell running `script` in the
    // test's directory, downloads into downloads_.
    void StartTerminal(const std::string& script, const std::string& program = "viovtterm",
                       unsigned rows = 24, const std::string& window = "t") {
        Start(program, rows, script, window, false, {"--download-dir", downloads_.string()});
        ASSERT_TRUE(WaitFor([&] { return Log(window).find("terminal size") != std::string::npos; }));
    }
    std::string Offer(const std::string& name, std::size_t size) {
        std::string bytes = testsupport::RandomText(size, static_cast<unsigned>(name.size() + size));
        WriteFile(dir_ / name, bytes);
        return bytes;
    }

    fs::path downloads_ = dir_ / "down";
};

TEST_F(VioTransfer, CtrlBracketUSendsTwoFilesToRzOneNamedWithABlank) {
    std::string plain = Offer("plain.bin", 200000), blank = Offer("with blank.bin", 90000);
    fs::create_directory(dir_ / "in");
    StartTerminal("cd in; rz; code=$?; sleep 1; echo rz-ended $code; exec sleep 60");
    Keys({"C-]", "u"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files with"); })) << ScreenText();
    EXPECT_TRUE(ScreenHas("ZModem Send"));
    Keys({"Enter"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files:"); }));
    // Tab completes each name; the one with a blank comes back in quotes.
    Keys({"pla", "Tab", "wi", "Tab"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files: plain.bin \"with blank.bin\""); }))
        << ScreenText();
    Keys({"Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("rz-ended 0"); }));
    EXPECT_TRUE(ReadFile(dir_ / "in" / "plain.bin") == plain) << "the file differs";
    EXPECT_TRUE(ReadFile(dir_ / "in" / "with blank.bin") == blank) << "the file differs";
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Send: completed"); }));
}

TEST_F(VioTransfer, CtrlBracketDReceivesFromSzWithTheDefaultProtocol) {
    std::string sent = Offer("offered.bin", 300000);
    // sz starts only once the receiver has spoken, so it is no automatic
    // download. The shell waits before it writes again: the receiver may
    // wait up to 2 s for the sender's last word, and reads the line until then.
    StartTerminal(
        "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sz offered.bin; code=$?; sleep 3; "
        "printf 'sz-ended %s\\r\\n' $code; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
    Keys({"Enter"});  // ZModem Receive, selected as the default; the sender names the file
    // The status box tells the outcome until a key, then the screen is the line's again.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("a key closes"); })) << ScreenText();
    EXPECT_TRUE(ScreenHas("offered.bin : 300000 bytes"));
    Keys({"x"});
    EXPECT_TRUE(WaitFor([&] { return !ScreenHas("a key closes"); })) << ScreenText();
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("sz-ended 0"); }));
    EXPECT_TRUE(ReadFile(downloads_ / "offered.bin") == sent) << "the file differs";
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Receive: completed"); }));
}

// A receive whose sender names nothing asks for the name, which starts in
// the download directory; Home picks the menu's first protocol.
TEST_F(VioTransfer, XmodemReceiveAsksForTheFilesName) {
    std::string sent = Offer("offered.bin", 128 * 1024);  // whole blocks: Xmodem pads the last one
    StartTerminal(
        "stty raw -echo; printf 'waiting\\r\\n'; head -c 1 > /dev/null; sx offered.bin; code=$?; sleep 3; "
        "printf 'sx-ended %s\\r\\n' $code; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("waiting"); }));
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); })) << ScreenText();
    Keys({"Home", "Enter"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive as:"); })) << ScreenText();
    Keys({"named here.bin", "Enter"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Name one file to receive into"); })) << "two names, unquoted";
    Keys({"Home", "\"", "End", "\"", "Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("sx-ended 0"); })) << ScreenText() << Log();
    EXPECT_TRUE(ReadFile(downloads_ / "named here.bin") == sent);
}

// Esc in the menu, or in the file prompt after it, changes nothing: not a
// cell of the screen, not the cursor, and nothing goes to the host.
TEST_F(VioTransfer, BackingOutLeavesTheScreenAsItWas) {
    struct Terminal {
        const char* program;
        unsigned rows;
    } terminals[] = {{"viovtterm", 24}, {"viobbsterm", 25}};
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        const char* shown;
    } cases[] = {
        {"the menu", {"C-]", "d"}, "Receive files with"},
        {"the file prompt", {"C-]", "u", "Enter", "a b"}, "Send files: a b"},
    };
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.program);
        const std::string w = t.program;
        StartTerminal(
            "stty -echo; printf '\\033[1;31mred\\033[0m text\\r\\n\\033[7mreverse\\033[0m\\033[12;30Hmiddle "
            "line\\033[20;5H'; exec sleep 60",
            t.program, t.rows, w);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("middle line", w); }));
        Keys({"x"}, w);  // takes the start hint away (the line does not echo)
        ASSERT_TRUE(WaitFor([&] { return Line(t.rows - 1, w).find("Kaltrix") == std::string::npos; }));
        const std::vector<std::string> before = Screen(w, true);
        const std::string cursor = Show("#{cursor_x},#{cursor_y}", w);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Keys(c.keys, w);
            ASSERT_TRUE(WaitFor([&] { return ScreenHas(c.shown, w); })) << ScreenText(w);
            Keys({"Escape"}, w);
            EXPECT_TRUE(WaitFor([&] { return Screen(w, true) == before; })) << ScreenText(w);
            EXPECT_EQ(Show("#{cursor_x},#{cursor_y}", w), cursor);
        }
        EXPECT_EQ(Log(w).find("transfer"), std::string::npos) << Log(w);
    }
}

// What the line sends while the menu is open is drawn under it: where the
// menu leaves the screen uncovered at once, and all of it when the menu
// closes, as the same output shows in a plain pane; resizing the pane
// meanwhile keeps the menu in sight.
TEST_F(VioTransfer, TheLineGoesOnUnderTheMenu) {
    const std::string script =
        "stty -echo; sleep 2; i=1; while [ $i -le 40 ]; do printf 'output line %s\\r\\n' $i; i=$((i+1)); "
        "done; "
        "printf 'last'; exec sleep 60";
    StartTerminal(script);
    StartPlain(24, script, "plain");
    Keys({"C-]", "d"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Receive files with"); }));
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("output line 40"); })) << ScreenText();
    EXPECT_TRUE(ScreenHas("Receive files with")) << "the menu stays over the output";
    Tmux({"resize-window", "-t", "t", "-x", "60", "-y", "16"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("Receive files with") && ScreenHas("Enter starts"); }))
        << ScreenText();
    Tmux({"resize-window", "-t", "t", "-x", "80", "-y", "24"});
    Keys({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return Screen("t") == Screen("plain"); })) << ScreenText();
}

// "ZMRes" set: a download of which the download directory holds the first
// part, marked as the kit marks a download it broke off, is continued where
// it ends, so only the rest crosses the line.
TEST_F(VioTransfer, ZmodemResumesAPartialDownloadWhenZMResIsSet) {
    {
        ProfileFile profile(UserProfile().c_str(), 0);
        ASSERT_EQ(profile.WriteInt("Internal Protocols", "ZMRes", 1), 1u);
    }
    std::string whole = Offer("resume.bin", 600000);
    WriteFile(downloads_ / "resume.bin", whole.substr(0, 250000));
    struct stat offered {};
    ASSERT_EQ(stat((dir_ / "resume.bin").c_str(), &offered), 0);
    giomt::FileHeader offer;
    offer.sizeKnown = true;
    offer.size = whole.size();
    offer.mtime = offered.st_mtime;
    int partial = open((downloads_ / "resume.bin").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(giomt::partial_mark::Set(partial, offer));
    close(partial);
    StartTerminal("sz resume.bin; code=$?; sleep 3; echo sz-ended $code; exec sleep 60");
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("sz-ended"); }));
    EXPECT_TRUE(ReadFile(downloads_ / "resume.bin") == whole) << "the file differs";
    std::smatch found;
    std::string screen = ScreenText();
    ASSERT_TRUE(std::regex_search(screen, found, std::regex("resume\\.bin : ([0-9]+) bytes"))) << screen;
    EXPECT_EQ(std::stoul(found[1]), 350000u) << "only the rest crossed the line";
    EXPECT_FALSE(fs::exists(downloads_ / "resume.bin.1")) << "no second copy";
}

// Esc while a send runs aborts it on both sides within 5 s; the box said so,
// and the session goes on.
TEST_F(VioTransfer, EscAbortsASendAndTheSessionGoesOn) {
    Offer("huge.bin", 128u << 20);
    fs::create_directory(dir_ / "in");
    StartTerminal("cd in; rz; echo $? > ../rz.code; exec cat");
    Keys({"C-]", "u"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Send files with"); })) << ScreenText();
    Keys({"Enter", "huge.bin", "Enter"});
    ASSERT_TRUE(
        WaitFor([&] { return ScreenHas("huge.bin") && ScreenHas(" CPS") && ScreenHas("Esc aborts"); }))
        << ScreenText();
    Keys({"Escape"});
    std::string code;
    EXPECT_TRUE(WaitFor([&] { return !(code = ReadFile(dir_ / "rz.code")).empty(); }));
    EXPECT_NE(code, "0\n");
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("[ZModem Send: failed"); })) << ScreenText();
    std::this_thread::sleep_for(500ms);  // what was still in flight is dropped
    Keys({"typed-after", "Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("typed-after"); })) << ScreenText();
}

// kaltrix with no protocol module: the command says so on the bottom line and
// opens nothing.
TEST_F(VioTransfer, WithoutProtocolsTheCommandSaysSo) {
    fs::create_directory(dir_ / "no-modules");
    environment_ = {"KALTRIX_MODULE_DIR=" + (dir_ / "no-modules").string()};
    StartTerminal("stty -echo; exec sleep 60");
    Keys({"C-]", "d"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("No protocol can receive files"); })) << ScreenText();
    EXPECT_FALSE(ScreenHas("Receive files with"));
}

TEST_F(VioTransfer, CtrlBracketRRunsAScriptWhosePullsAreAnsweredOnTheBottomLine) {
    fs::create_directory(dir_ / "scripts");
    WriteFile(dir_ / "scripts" / "greet.rex",
              "say 'Who are you?'\nparse pull name\ncall CommSend 'hello' name || '0d'x\n"
              "say 'Again?'\nparse pull again\ncall CommSend 'again[' || again || ']' || '0d'x\n");
    {
        ProfileFile profile(UserProfile().c_str(), 0);
        ASSERT_EQ(profile.WriteString("ComServer", "ScriptFileLoc", (dir_ / "scripts").c_str()), 1u);
    }
    StartTerminal("stty -echo; exec cat");
    Keys({"C-]", "r"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Run script:"); })) << ScreenText();
    Keys({"gr", "Tab"});  // completed in ScriptFileLoc
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Run script: greet.rex"); })) << ScreenText();
    Keys({"Enter"});
    // The SAY line shows first; the prompt is there once the cursor waits after it.
    ASSERT_TRUE(WaitFor([&] {
        return ScreenHas("Who are you?") && Show("#{cursor_x},#{cursor_y}") == "13,23";
    })) << ScreenText();
    Keys({"Mixed Case"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Who are you? Mixed Case"); }))
        << "the prompt: " << ScreenText();
    Keys({"Enter"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("hello Mixed Case"); })) << ScreenText();
    // Esc answers with an empty line.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Again?") && Show("#{cursor_x},#{cursor_y}") == "7,23"; }))
        << ScreenText();
    Keys({"typed", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return ScreenHas("again[]"); })) << ScreenText();
}

// A script started with Ctrl+] r that has a syntax error: the whole report
// (the interpreter's error texts with the line and its number, and where the
// script's output is kept) shows in a box that stays when the bottom line's
// hint has gone, until a key; that key closes it and goes nowhere else.
TEST_F(VioTransfer, AScriptsErrorIsShownWholeUntilAKey) {
    fs::create_directory(dir_ / "scripts");
    WriteFile(dir_ / "scripts" / "broken.rex", "say 'starting'\nx = 1 +\nsay 'never'\n");
    {
        ProfileFile profile(UserProfile().c_str(), 0);
        ASSERT_EQ(profile.WriteString("ComServer", "ScriptFileLoc", (dir_ / "scripts").c_str()), 1u);
    }
    const fs::path typed = dir_ / "typed";
    StartTerminal("stty raw -echo; exec cat > " + typed.string());
    Keys({"C-]", "r"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Run script:"); })) << ScreenText();
    Keys({"broken.rex", "Enter"});
    ASSERT_TRUE(WaitFor([&] { return ScreenHas("Script error"); })) << ScreenText();
    // (Lines longer than the box are cut at blanks.)
    for (const char* part :
         {"The script", "broken.rex", "stopped", "Error 64 running", "line 2]", "Error 64.1", "kept in", "t.log.script"})
        EXPECT_TRUE(ScreenHas(part)) << part << "\n" << ScreenText();
    // The hint of the latest line goes after a while; the report stays.
    EXPECT_TRUE(WaitFor([&] { return Screen().size() == 24 && Screen()[23].find("Error") == std::string::npos; },
                        std::chrono::seconds(20)))
        << ScreenText();
    EXPECT_TRUE(ScreenHas("Script error")) << ScreenText();
    Keys({"x"});
    EXPECT_TRUE(WaitFor([&] { return !ScreenHas("Script error"); })) << ScreenText();
    Keys({"y"});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(typed) == "y"; })) << ReadFile(typed);
    EXPECT_NE(ReadFile(dir_ / "t.log.script").find("Error 64.1"), std::string::npos);
}

}  // namespace
