// The key files built from the default maps, loaded the way a terminal
// finds them (through the data directory of the build tree).
#include "keys_test_support.h"

using namespace keystest;

namespace {

// PC scan codes as the text-mode keyboard reports them.
constexpr short kEnter = 0x1C, kBackspace = 0x0E, kTab = 0x0F, kF1 = 0x3B, kF4 = 0x3E, kUp = 0x48,
                kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kHome = 0x47, kEnd = 0x4F, kDelete = 0x53,
                kKeypadEnter = 0xE0, kC = 0x2E, kA = 0x1E;

// The arguments are character valid, scan code valid, then Shift, Ctrl and Alt, which stay off
// when left out.
const FLAGS kCharacter = Keystroke(true, true);
const FLAGS kExtended = Keystroke(false, true);  // cursor and editing keys carry no character

// Loads one installed key file by its base name and turns each keystroke into the bytes it sends.
// Modes set through keys() stay in force for later presses, so the order of steps in a test
// matters.
class DefaultKeyFile {
public:
    explicit DefaultKeyFile(const char* name) {
        // The guard lasts only for this constructor, which is when the key file is looked up, so a
        // file lying around in the current directory cannot decide the result.
        InDirectory here(empty_.path());  // nothing in the current directory
        keys_ = std::make_unique<RecordingKeyObject>(name);
    }
    RecordingKeyObject& keys() { return *keys_; }
    // Take hands over what was sent since the last Take and starts afresh, so the result holds the
    // bytes of this keystroke alone.
    std::string Press(short ascii, short scan, FLAGS state) {
        keys_->soft_key(ascii, scan, state);
        return keys_->Take();
    }

private:
    TempDir empty_;
    std::unique_ptr<RecordingKeyObject> keys_;
};

}  // namespace

TEST(KeysDefaultMaps, Vt100) {
    DefaultKeyFile vt100("vt100");
    RecordingKeyObject& keys = vt100.keys();
    ASSERT_TRUE(keys.loaded()) << keys.key_path();
    EXPECT_NE(keys.key_path().find("share/kaltrix/vt100.key"), std::string::npos) << keys.key_path();

    EXPECT_EQ(vt100.Press('a', kA, kCharacter), "a");
    EXPECT_EQ(vt100.Press('A', kA, Keystroke(true, true, true)), "A");
    // Ctrl+C may arrive as character 3 or as 'c' with the Ctrl flag; both have to leave as the
    // single byte 3.
    EXPECT_EQ(vt100.Press(3, kC, Keystroke(true, true, false, true)), "\x03");
    EXPECT_EQ(vt100.Press('c', kC, Keystroke(true, true, false, true)), "\x03");
    EXPECT_EQ(vt100.Press(9, kTab, kCharacter), "\t");

    // Such a key comes with 0xE0 or 0 as its character, flagged invalid. The keypad's 8 below has
    // the scan code of Up and differs only in that flag.
    EXPECT_EQ(vt100.Press(0xE0, kUp, kExtended), "\x1b[A");
    EXPECT_EQ(vt100.Press(0, kLeft, kExtended), "\x1b[D");
    EXPECT_EQ(vt100.Press(0, kF1, kExtended), "\x1bOP");
    EXPECT_EQ(vt100.Press(0, kF4, kExtended), "\x1bOS");
    EXPECT_EQ(vt100.Press(8, kBackspace, kCharacter), "\x7f");
    EXPECT_EQ(vt100.Press(0xE0, kDelete, kExtended), "\x1b[3~");
    EXPECT_EQ(vt100.Press(13, kEnter, kCharacter), "\r");
    EXPECT_EQ(vt100.Press('8', kUp, kCharacter), "8");  // keypad, numeric mode

    // From here the modes add up: DECCKM stays on to the end, and LNM until it is cleared further
    // down.
    keys.SetModeValue("DECCKM", 1);
    EXPECT_EQ(vt100.Press(0xE0, kUp, kExtended), "\x1bOA");
    EXPECT_EQ(vt100.Press(0, kRight, kExtended), "\x1bOC");
    keys.SetModeValue("LNM", 1);
    EXPECT_EQ(vt100.Press(13, kEnter, kCharacter), "\r\n");
    EXPECT_EQ(vt100.Press(13, kKeypadEnter, kCharacter), "\r\n");
    // The keypad sequence ends in the key's own character plus 0x40: '8' is 0x38 and gives 0x78,
    // 'x'; Enter is 0x0D and gives 0x4D, 'M'. The keypad's Enter thus stops following LNM, while
    // the main Enter still sends CR LF.
    keys.SetModeValue("DECKPAM", 1);
    EXPECT_EQ(vt100.Press('8', kUp, kCharacter), "\x1bOx");
    EXPECT_EQ(vt100.Press(13, kKeypadEnter, kCharacter), "\x1bOM");
    EXPECT_EQ(vt100.Press(13, kEnter, kCharacter), "\r\n");
    keys.SetModeValue("DECANM", 0);  // VT52
    // DECCKM is still 1, yet VT52 mode wins and the 'O' is gone. The literal is split because the
    // hex escape would otherwise swallow the 'A' as another digit.
    EXPECT_EQ(vt100.Press(0xE0, kUp, kExtended),
              "\x1b"
              "A");
    EXPECT_EQ(vt100.Press('8', kUp, kCharacter), "\x1b?x");
    keys.SetModeValue("DECKPAM", 0);
    keys.SetModeValue("LNM", 0);
    EXPECT_EQ(vt100.Press(13, kEnter, kCharacter), "\r");
    EXPECT_EQ(vt100.Press(0, kDown, kExtended),
              "\x1b"
              "B");
}

// Every function key and the cursor and editing keys with a modifier send
// what xterm sends, so programs that read xterm's keys (htop's F10, mc's F9,
// readline's Ctrl+Left) work; Shift+Up stays ESC [ 1 ; 2 A under DECCKM too.
TEST(KeysDefaultMaps, Vt100SendsXtermsFunctionAndModifiedKeys) {
    // Where a number follows the semicolon, it is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so
    // Ctrl+Shift gives 6. Ctrl+Shift+F5 shares scan code 0x62 with Ctrl+F5, so the flags have to
    // be consulted as well as the code.
    struct Case {
        const char* name;
        short scan;
        bool shift, ctrl, alt;
        const char* sent;
    } cases[] = {
        {"F5", 0x3F, false, false, false, "\x1b[15~"},
        {"F10", 0x44, false, false, false, "\x1b[21~"},
        {"F11", 0x85, false, false, false, "\x1b[23~"},
        {"F12", 0x86, false, false, false, "\x1b[24~"},
        {"Shift+F1", 0x54, true, false, false, "\x1b[1;2P"},
        {"Shift+F5", 0x58, true, false, false, "\x1b[15;2~"},
        {"Ctrl+F5", 0x62, false, true, false, "\x1b[15;5~"},
        {"Ctrl+Shift+F5", 0x62, true, true, false, "\x1b[15;6~"},
        {"Alt+F12", 0x8C, false, false, true, "\x1b[24;3~"},
        {"Shift+Up", kUp, true, false, false, "\x1b[1;2A"},
        {"Ctrl+Left", 0x73, false, true, false, "\x1b[1;5D"},
        {"Ctrl+Shift+Right", 0x74, true, true, false, "\x1b[1;6C"},
        {"Ctrl+Home", 0x77, false, true, false, "\x1b[1;5H"},
        {"Shift+End", kEnd, true, false, false, "\x1b[1;2F"},
        {"Ctrl+PgDn", 0x76, false, true, false, "\x1b[6;5~"},
        {"Shift+Delete", kDelete, true, false, false, "\x1b[3;2~"},
        {"Alt+PgUp", 0x99, false, false, true, "\x1b[5;3~"},
        {"Shift+Tab", kTab, true, false, false, "\x1b[Z"},
    };
    DefaultKeyFile vt100("vt100");
    ASSERT_TRUE(vt100.keys().loaded());
    for (int cursorKeys = 0; cursorKeys <= 1; ++cursorKeys) {
        vt100.keys().SetModeValue("DECCKM", static_cast<short>(cursorKeys));
        for (const Case& c : cases)
            EXPECT_EQ(vt100.Press(0, c.scan, Keystroke(false, true, c.shift, c.ctrl, c.alt)), c.sent)
                << c.name << " DECCKM " << cursorKeys;
    }
    // The loop leaves DECCKM at 1; the plain Up key proves that the mode did take effect and that
    // the table's keys ignore it.
    EXPECT_EQ(vt100.Press(0, kUp, kExtended), "\x1bOA");
}

TEST(KeysDefaultMaps, UpperCaseVt100NameLoadsTheSameMap) {
    DefaultKeyFile vt100("VT100");
    ASSERT_TRUE(vt100.keys().loaded());
    EXPECT_EQ(vt100.Press(0xE0, kUp, kExtended), "\x1b[A");
}

TEST(KeysDefaultMaps, AnsiBbs) {
    DefaultKeyFile bbs("ansibbs");
    ASSERT_TRUE(bbs.keys().loaded());
    EXPECT_EQ(bbs.Press('a', kA, kCharacter), "a");
    EXPECT_EQ(bbs.Press('c', kC, Keystroke(true, true, false, true)), "\x03");
    EXPECT_EQ(bbs.Press(0xE0, kUp, kExtended), "\x1b[A");
    EXPECT_EQ(bbs.Press(0xE0, kDown, kExtended), "\x1b[B");
    EXPECT_EQ(bbs.Press(0xE0, kHome, kExtended), "\x1b[H");
    EXPECT_EQ(bbs.Press(0xE0, kEnd, kExtended), "\x1b[K");
    // Delete sends 0x7F and Backspace 0x08 here, while the vt100 map sends 0x7F for Backspace and
    // an escape sequence for Delete.
    EXPECT_EQ(bbs.Press(0xE0, kDelete, kExtended), "\x7f");
    EXPECT_EQ(bbs.Press(8, kBackspace, kCharacter), "\x08");
    EXPECT_EQ(bbs.Press(13, kEnter, kCharacter), "\r");
    EXPECT_EQ(bbs.Press('8', kUp, kCharacter), "8");  // keypad with Num Lock
    // The PC-BBS terminals' function keys, and Shift+Tab.
    const std::pair<short, const char*> functionKeys[] = {
        {0x3B, "\x1bOP"},   {0x3E, "\x1bOS"},   {0x3F, "\x1bOt"},   {0x40, "\x1b[17~"},
        {0x44, "\x1b[21~"}, {0x85, "\x1b[23~"}, {0x86, "\x1b[24~"},
    };
    for (const auto& [scan, sent] : functionKeys) EXPECT_EQ(bbs.Press(0, scan, kExtended), sent) << scan;
    EXPECT_EQ(bbs.Press(0, kTab, Keystroke(false, true, true)), "\x1b[Z");
}
