// The keys a user presses in the text-mode terminals, end to end: tmux types
// them into a pane running kaltrix with viovtterm or viobbsterm, and the
// program on the line sees the bytes the terminal's conventions send (xterm's
// for the VT100 terminal, the PC-BBS terminals' for the ANSI one), and
// Backspace erases at a Unix tty's prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/vio_pane.h"

namespace {

using testsupport::ReadFile;
using vio_pane::VioPane;
using vio_pane::WaitFor;

struct TypedKey {
    const char* key;  // as tmux send-keys names it
    std::string sent;
};

std::string Printable(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes)
        shown += c == 0x1b ? std::string("\\e") : std::string(1, static_cast<char>(c));
    return shown;
}

class VioKeys : public VioPane {
protected:
    // Each key is typed alone and its bytes awaited before the next, so a
    // key that sends nothing shows as the one missing.
    void ExpectKeysArrive(const std::string& terminal, const std::vector<TypedKey>& keys) {
        const auto typed = dir_ / (terminal + ".typed");
        Start(terminal, 25, "stty raw -echo; exec cat > " + typed.string(), terminal);
        ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", terminal) == "1"; }));
        std::size_t before = 0;
        for (const TypedKey& k : keys) {
            SCOPED_TRACE(terminal + " " + k.key);
            Tmux({"send-keys", "-t", terminal, k.key});
            WaitFor([&] { return ReadFile(typed).size() >= before + k.sent.size(); });
            std::string got = ReadFile(typed);
            EXPECT_EQ(Printable(got.substr(std::min(got.size(), before))), Printable(k.sent));
            before = got.size();
        }
    }
};

TEST_F(VioKeys, Vt100TerminalSendsXtermsKeys) {
    ExpectKeysArrive("viovtterm", {
                                      {"F1", "\x1bOP"},
                                      {"F5", "\x1b[15~"},
                                      {"F9", "\x1b[20~"},
                                      {"F10", "\x1b[21~"},
                                      {"F11", "\x1b[23~"},
                                      {"S-F5", "\x1b[15;2~"},
                                      {"C-F10", "\x1b[21;5~"},
                                      {"C-Up", "\x1b[1;5A"},
                                      {"C-Left", "\x1b[1;5D"},
                                      {"C-Right", "\x1b[1;5C"},
                                      {"S-Up", "\x1b[1;2A"},
                                      {"S-Down", "\x1b[1;2B"},
                                      {"C-S-Right", "\x1b[1;6C"},
                                      {"C-Home", "\x1b[1;5H"},
                                      {"C-PageDown", "\x1b[6;5~"},
                                      {"BTab", "\x1b[Z"},
                                      {"BSpace", "\x7f"},
                                      {"DC", "\x1b[3~"},
                                  });
}

// On a program line Backspace is DEL and Delete ESC [ 3 ~, as a Unix tty erases.
TEST_F(VioKeys, AnsiBbsTerminalSendsThePcBbsKeys) {
    ExpectKeysArrive("viobbsterm", {
                                       {"F1", "\x1bOP"},
                                       {"F4", "\x1bOS"},
                                       {"F5", "\x1bOt"},
                                       {"F6", "\x1b[17~"},
                                       {"F10", "\x1b[21~"},
                                       {"BTab", "\x1b[Z"},
                                       {"Home", "\x1b[H"},
                                       {"End", "\x1b[K"},
                                       {"PageUp", "\x1b[V"},
                                       {"BSpace", "\x7f"},
                                       {"DC", "\x1b[3~"},
                                   });
}

// Full-screen programs that read their keys through the terminfo entry:
// htop quits on F10, mc on F10 too (after F9 opened its menu and Esc closed it).
TEST_F(VioKeys, FunctionKeysReachFullScreenPrograms) {
    struct Case {
        const char* name;
        const char* script;
        const char* shown;  // on the screen once the program is up
        std::vector<std::string> keys;
    } cases[] = {
        {"htop", "htop; echo htop-ended > ended.htop; exec sleep 30", "F10Quit", {"F10"}},
        {"mc", "mc -u; echo mc-ended > ended.mc; exec sleep 30", "10Quit", {"F9", "Escape", "Escape", "F10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start("viovtterm", 25, c.script, c.name);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas(c.shown, c.name); }))
            << Line(23, c.name);
        for (const std::string& key : c.keys) Tmux({"send-keys", "-t", c.name, key});
        EXPECT_TRUE(WaitFor([&] { return !ReadFile(dir_ / (std::string("ended.") + c.name)).empty(); }))
            << Line(23, c.name);
    }
}

// A Unix login's prompt, read by the tty's line editing: `guesx`, Backspace,
// `t` is "guest" in both terminals; --backspace bs gives a board its BS,
// which the tty keeps as a character (od -c shows it as \b).
TEST_F(VioKeys, BackspaceErasesAtAUnixPromptAndFollowsItsSetting) {
    struct Case {
        const char* terminal;
        std::vector<std::string> options;
        const char* odWords;  // od -c's output without its blanks
    } cases[] = {
        {"viovtterm", {}, "guest"},
        {"viobbsterm", {}, "guest"},
        {"viobbsterm", {"--backspace", "bs"}, "guesx\\bt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string w = "w" + std::to_string(n++);
        SCOPED_TRACE(w + " " + c.terminal);
        const auto out = dir_ / (w + ".od");
        Start(c.terminal, 25,
              "printf 'login: '; read name; printf %s \"$name\" | od -An -c > " + out.string() +
                  "; exec sleep 30",
              w, false, c.options);
        ASSERT_TRUE(WaitFor([&] { return ScreenHas("login:", w); }));
        Tmux({"send-keys", "-t", w, "-l", "guesx"});
        Tmux({"send-keys", "-t", w, "BSpace"});
        Tmux({"send-keys", "-t", w, "-l", "t"});
        Tmux({"send-keys", "-t", w, "Enter"});
        EXPECT_TRUE(WaitFor([&] { return ReadFile(out).find('\n') != std::string::npos; }));
        std::string words = ReadFile(out);
        words.erase(
            std::remove_if(words.begin(), words.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
            words.end());
        EXPECT_EQ(words, c.odWords) << ReadFile(out);
    }
}

// Ctrl+] then h (or ?) shows the command keys and the terminal's own keys
// over the screen until a key, and sends nothing to the line; the key that
// closes it is not sent either.
TEST_F(VioKeys, PrefixThenHOrQuestionMarkShowsTheKeysAndSendsNothing) {
    const auto typed = dir_ / "help.typed";
    Start("viovtterm", 25, "stty raw -echo; exec cat > " + typed.string(), "help");
    ASSERT_TRUE(WaitFor([&] { return Show("#{alternate_on}", "help") == "1"; }));
    for (const char* letter : {"h", "?"}) {
        SCOPED_TRACE(letter);
        Tmux({"send-keys", "-t", "help", "C-]"});
        Tmux({"send-keys", "-t", "help", "-l", letter});
        EXPECT_TRUE(WaitFor([&] { return ScreenHas("Kaltrix keys", "help"); }));
        for (const char* line : {"C-] u", "Send files (upload)", "C-] d", "Receive files (download)", "C-] r",
                                 "Run a script", "C-] h or C-] ?", "C-] q", "Quit the terminal", "F12",
                                 "Shift+Insert"})
            EXPECT_TRUE(ScreenHas(line, "help")) << line;
        Tmux({"send-keys", "-t", "help", "x"});
        EXPECT_TRUE(WaitFor([&] { return !ScreenHas("Kaltrix keys", "help"); }));
    }
    Tmux({"send-keys", "-t", "help", "-l", "ok"});
    EXPECT_TRUE(WaitFor([&] { return ReadFile(typed) == "ok"; }));
    EXPECT_EQ(ReadFile(typed), "ok") << "only what was typed after the help";
}

}  // namespace
