// Byte sequences as terminals send them, and the keyboard records and mouse
// events they must become.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vio/input_decoder.h"
#include "vio/key_setting.h"
#include "charset/scan_codes.h"

namespace {

// One row of the key table. `status` leaves out KBD_STATUS_FINAL_CHAR, which the test adds itself,
// while `shift` is the complete shift state, since it is compared for equality.
struct KeyCase {
    const char* name;
    std::string bytes;
    unsigned char ch, scanCode, status;
    unsigned short shift;
};

// A new decoder for each call, so no half-read sequence or held mouse button carries over from one
// case to the next. The flush settles input that could still be the start of something longer,
// such as a lone Esc; pass false to see what comes out without it. The times 5 and 6 are nonzero
// so that a record left without a time shows up as 0.
std::vector<VioInput> Decode(const std::string& bytes, bool flush = true) {
    InputDecoder d;
    std::vector<VioInput> out;
    d.Feed(bytes.data(), bytes.size(), 5, out);
    if (flush) d.Flush(6, out);
    return out;
}

// Short names keep the table's columns narrow. In the table X goes with character 0: such keys are
// told apart by scan code alone.
constexpr unsigned char X = KBD_STATUS_EXTENDED;
constexpr unsigned short SH = KBD_SHIFT_LEFT, CT = KBD_CTRL, AL = KBD_ALT;

// The modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8: in "1;6A" 6 - 1 = 5
// is Ctrl+Shift, in "1;9C" 9 - 1 = 8 is Meta. With both Ctrl and Shift the scan code is the Ctrl
// one, so Ctrl+Shift+Up and Ctrl+Up both give 0x8D and differ only in the shift state. Backspace
// and Ctrl+H share character 0x08 and differ in scan code.
const KeyCase kKeys[] = {
    {"letter", "a", 'a', 0x1E, 0, 0},
    {"capital letter reports left Shift", "A", 'A', 0x1E, 0, SH},
    {"shifted digit", "!", '!', 0x02, 0, SH},
    {"space", " ", ' ', 0x39, 0, 0},
    {"slash", "/", '/', 0x35, 0, 0},
    {"Enter", "\r", 0x0D, 0x1C, 0, 0},
    {"Tab", "\t", 0x09, 0x0F, 0, 0},
    {"Backspace as DEL", "\x7f", 0x08, 0x0E, 0, 0},
    {"Ctrl+C", "\x03", 0x03, 0x2E, 0, CT},
    {"Ctrl+H", "\x08", 0x08, 0x23, 0, CT},
    {"Ctrl+]", "\x1d", 0x1D, 0x1B, 0, CT},
    {"lone Esc", "\x1b", 0x1B, 0x01, 0, 0},
    {"Up", "\x1b[A", 0, 0x48, X, 0},
    {"Down application mode", "\x1bOB", 0, 0x50, X, 0},
    {"Right", "\x1b[C", 0, 0x4D, X, 0},
    {"Left", "\x1b[D", 0, 0x4B, X, 0},
    {"Shift+Up", "\x1b[1;2A", 0, 0x48, X, SH},
    {"Ctrl+Left", "\x1b[1;5D", 0, 0x73, X, CT},
    {"Alt+Up", "\x1b[1;3A", 0, 0x98, X, AL},
    {"Alt+Down", "\x1b[1;3B", 0, 0xA0, X, AL},
    {"Alt+Left", "\x1b[1;3D", 0, 0x9B, X, AL},
    {"Alt+Right", "\x1b[1;3C", 0, 0x9D, X, AL},
    {"Meta counts as Alt", "\x1b[1;9C", 0, 0x9D, X, AL},
    {"Home xterm", "\x1b[H", 0, 0x47, X, 0},
    {"Home vt220", "\x1b[1~", 0, 0x47, X, 0},
    {"End xterm", "\x1b[F", 0, 0x4F, X, 0},
    {"End vt220", "\x1b[4~", 0, 0x4F, X, 0},
    {"Home rxvt", "\x1b[7~", 0, 0x47, X, 0},
    {"PgUp", "\x1b[5~", 0, 0x49, X, 0},
    {"PgDn", "\x1b[6~", 0, 0x51, X, 0},
    {"Ctrl+PgUp", "\x1b[5;5~", 0, 0x84, X, CT},
    {"Insert", "\x1b[2~", 0, 0x52, X, 0},
    {"Shift+Insert", "\x1b[2;2~", 0, 0x52, X, SH},
    {"Ctrl+Insert", "\x1b[2;5~", 0, 0x92, X, CT},
    {"Delete", "\x1b[3~", 0, 0x53, X, 0},
    {"F1 SS3", "\x1bOP", 0, 0x3B, X, 0},
    {"F4 vt220", "\x1b[14~", 0, 0x3E, X, 0},
    {"F1 Linux console", "\x1b[[A", 0, 0x3B, X, 0},
    {"F5", "\x1b[15~", 0, 0x3F, X, 0},
    {"F10", "\x1b[21~", 0, 0x44, X, 0},
    {"F11", "\x1b[23~", 0, 0x85, X, 0},
    {"F12", "\x1b[24~", 0, 0x86, X, 0},
    {"Shift+F1", "\x1b[1;2P", 0, 0x54, X, SH},
    {"Ctrl+F10", "\x1b[21;5~", 0, 0x67, X, CT},
    {"Alt+F12", "\x1b[24;3~", 0, 0x8C, X, AL},
    {"Shift+F12", "\x1b[24;2~", 0, 0x88, X, SH},
    {"Shift+Tab", "\x1b[Z", 0, 0x0F, X, SH},
    {"Ctrl+Shift+Up", "\x1b[1;6A", 0, 0x8D, X, CT | SH},
    {"Ctrl+Shift+F5", "\x1b[15;6~", 0, 0x62, X, CT | SH},
    {"Shift+F3 with SS3", "\x1bO2R", 0, 0x56, X, SH},
    {"Shift+Right rxvt", "\x1b[c", 0, 0x4D, X, SH},
    {"Ctrl+Up rxvt", "\x1bOa", 0, 0x8D, X, CT},
    {"Shift+PgUp rxvt", "\x1b[5$", 0, 0x49, X, SH},
    {"Ctrl+Delete rxvt", "\x1b[3^", 0, 0x93, X, CT},
    {"Ctrl+Shift+F12 rxvt", "\x1b[24@", 0, 0x8A, X, CT | SH},
    {"keypad Enter application mode", "\x1bOM", 0x0D, 0x1C, 0, 0},
    {"UTF-8 e acute to code page 437", "\xc3\xa9", 0x82, 0, 0, 0},
};

TEST(InputDecoder, KeySequencesBecomeKeyboardRecords) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        std::vector<VioInput> out = Decode(c.bytes);
        // Exactly one record: a sequence broken into its separate characters would give more. The
        // assertion also guards the out[0] below.
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].kind, VioInput::Key);
        const KBDKEYINFO& k = out[0].key;
        EXPECT_EQ(k.chChar, c.ch);
        EXPECT_EQ(k.chScan, c.scanCode);
        // Compared whole, so a stray bit such as KBD_STATUS_PASTED fails the case too.
        EXPECT_EQ(k.fbStatus, c.status | KBD_STATUS_FINAL_CHAR);
        EXPECT_EQ(k.fsState, c.shift);
        EXPECT_NE(k.time, 0u);
    }
}

TEST(InputDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
    InputDecoder d;
    std::vector<VioInput> out;
    // The first three bytes of F12's ESC [ 2 4 ~. No flush follows in this test, so the decoder
    // has to hold them.
    d.Feed("\x1b[2", 3, 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.Pending());
    // "4~" completes the sequence begun in the first call, and the x after it must come out as a
    // key of its own.
    d.Feed("4~x", 3, 2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key.chScan, scan::F12);
    EXPECT_EQ(out[1].key.chChar, 'x');
    EXPECT_FALSE(d.Pending());
}

TEST(InputDecoder, GarbageAndUnknownSequencesLoseNoFollowingKey) {
    // An unknown key number, a focus report, a parameter of 40 digits and a byte that cannot occur
    // in UTF-8, with a plain k behind them.
    std::vector<VioInput> out =
        Decode(std::string("\x1b[99~\x1b[I") + "\x1b[" + std::string(40, '1') + "q" + "\xff" + "k");
    ASSERT_FALSE(out.empty());
    // Only the last record is pinned down. What the unknown input itself yields is left open, as
    // long as it is key records.
    EXPECT_EQ(out.back().key.chChar, 'k');
    for (const VioInput& in : out) EXPECT_EQ(in.kind, VioInput::Key);
}

// The second Esc starts a sequence of its own, so ESC ESC [ A is Esc and a plain Up.
TEST(InputDecoder, TwoEscapesAreEscThenWhatFollows) {
    std::vector<VioInput> out = Decode("\x1b\x1b[A");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key.chScan, scan::Esc);
    EXPECT_EQ(out[1].key.chScan, scan::Up);
}

// The characters of the keys decoded, and whether any of them was pasted or
// carried Alt.
struct Decoded {
    // One byte per record, in order, so a character delivered as several UTF-8 bytes reads as
    // those bytes again.
    std::string characters;
    bool pasted = false, alt = false;
};
// Reads the key member without looking at the kind, so it is meant for key records only. The flags
// are gathered with "or": true means at least one record had the flag, false that none did.
Decoded Characters(const std::vector<VioInput>& out) {
    Decoded d;
    for (const VioInput& in : out) {
        d.characters += static_cast<char>(in.key.chChar);
        d.pasted = d.pasted || (in.key.fbStatus & KBD_STATUS_PASTED);
        d.alt = d.alt || (in.key.fsState & KBD_ALT);
    }
    return d;
}

// Terminals commonly send Alt+x as ESC x, the same bytes as Esc followed by x, so the decoder
// reports two keys and no Alt. ESC [ and ESC O could still begin a sequence; they become plain
// keys when the next byte does not fit or the flush comes.
TEST(InputDecoder, EscThenAKeyThatStartsNoSequenceIsEscAndThatKey) {
    struct Case {
        const char* name;
        // Some literals below are split after "\x1b" because a hex escape takes in as many hex
        // digits as follow: "\x1bb" would be one escape, not Esc and b.
        std::string bytes, characters;
    } cases[] = {
        {"vim's Esc :q", "\x1b:q", "\x1b:q"},
        {"Alt+b",
         "\x1b"
         "b",
         "\x1b"
         "b"},
        {"Alt+x", "\x1bx", "\x1bx"},
        {"Alt+.", "\x1b.", "\x1b."},
        {"Esc /", "\x1b/", "\x1b/"},
        {"Esc A",
         "\x1b"
         "A",
         "\x1b"
         "A"},
        {"Alt+1",
         "\x1b"
         "1",
         "\x1b"
         "1"},
        {"Esc Enter", "\x1b\r", "\x1b\r"},
        {"Esc Esc", "\x1b\x1b", "\x1b\x1b"},
        {"vim's Esc O and text", "\x1bOhi", "\x1bOhi"},
        {"Esc [ alone", "\x1b[", "\x1b["},
        {"Esc O alone", "\x1bO", "\x1bO"},
        {"Esc [ Enter", "\x1b[\r", "\x1b[\r"},
        {"Alt+e acute", "\x1b\xc3\xa9", "\x1b\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Characters(Decode(c.bytes));
        EXPECT_EQ(d.characters, c.characters);
        EXPECT_FALSE(d.alt);
        EXPECT_FALSE(d.pasted);
    }
}

TEST(InputDecoder, BracketedPasteIsTextByteForByteWhateverThePieces) {
    // Holds what would be keys if typed, and ESC [ 201 without its ~, which must not be taken for
    // the end of the paste.
    const std::string text = "a\x1b[A\r\n\x7f\x1dq\x1b[201\xc3\xa9\t";
    const std::string bytes = "\x1b[200~" + text + "\x1b[201~z";
    // Whole, byte by byte, and in fives, which splits the six-byte start marker.
    for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(piece);
        InputDecoder d;
        std::vector<VioInput> out;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            d.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), 1, out);
            // The start marker is six bytes long, and a flush before it is complete would break it
            // up into keys. With one-byte pieces the first flush comes at at = 5, with five-byte
            // pieces also at at = 5, when ten bytes are in. Later flushes also fall inside the end
            // marker, which must still be recognised.
            if (at + piece >= 6) d.Flush(2, out);  // a pause inside the paste ends nothing
        }
        ASSERT_FALSE(out.empty());
        // Everything but the final z, which was typed after the end marker.
        std::vector<VioInput> pasted(out.begin(), out.end() - 1);
        Decoded p = Characters(pasted);
        // Pasted e acute stays the two bytes C3 A9; typed, it becomes the single character 0x82.
        EXPECT_EQ(p.characters, "a\x1b[A\r\n\x7f\x1dq\x1b[201\xc3\xa9\t");
        for (const VioInput& in : pasted) EXPECT_TRUE(in.key.fbStatus & KBD_STATUS_PASTED);
        EXPECT_EQ(out.back().key.chChar, 'z');
        EXPECT_FALSE(out.back().key.fbStatus & KBD_STATUS_PASTED) << "typed after the paste";
        EXPECT_FALSE(d.Pending());
    }
}

// A terminal that sends raw bytes (a code page 437 or Latin-1 one) loses none
// of them: a byte that is not UTF-8 is the code page 437 character it names;
// a character code page 437 lacks stays UTF-8 text, typed or pasted.
TEST(InputDecoder, BytesThatAreNoUtf8AreCodePage437Characters) {
    struct Case {
        const char* name;
        std::string bytes, characters;
        // True when at least one record is marked pasted. The euro sign in the last case is marked
        // so although no paste markers surround it.
        bool pasted;
    } cases[] = {
        {"a lone byte of the upper half", "\xe9", "\xe9", false},
        {"one that starts nothing", "\xff!", "\xff!", false},
        {"a broken sequence, then text", "\xe9t\x82", "\xe9t\x82", false},
        {"in a bracketed paste, beside UTF-8 that stays UTF-8", "\x1b[200~\xe9\xff\xc3\xa9\xe2\x82\xac\x1b[201~",
         "\xe9\xff\xc3\xa9\xe2\x82\xac", true},
        {"a character without a key stays UTF-8 text", "1\xe2\x82\xac", "1\xe2\x82\xac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Characters(Decode(c.bytes));
        EXPECT_EQ(d.characters, c.characters);
        EXPECT_EQ(d.pasted, c.pasted);
    }
}

// An SGR report is ESC [ < button ; column ; row, ending in M for a press or motion and m for a
// release. Button 0 is left and 2 is right; 32 is added for motion, so 35 is motion with no button
// held.
TEST(InputDecoder, SgrMouseDragThenSecondButtonThenRelease) {
    // Left press at column 5 row 3, drag, right press while held, releases.
    std::vector<VioInput> out = Decode(
        "\x1b[<0;5;3M\x1b[<32;7;4M\x1b[<2;7;4M\x1b[<2;7;4m\x1b[<0;7;4m\x1b[<35;9;9M\x1b[<64;1;1M", false);
    // Seven reports give six events: the last one, button 64, is the wheel and yields none. They
    // come out without a flush because each report carries its own end.
    ASSERT_EQ(out.size(), 6u);
    // The flags tell which buttons are down after the event, so the decoder has to remember them:
    // releasing the right button leaves BN1 down, and releasing the left one leaves 0.
    const unsigned short expected[] = {
        MOUSE_BN1_DOWN, MOUSE_MOTION_WITH_BN1_DOWN, MOUSE_BN1_DOWN | MOUSE_BN2_DOWN, MOUSE_BN1_DOWN, 0,
        MOUSE_MOTION};
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].kind, VioInput::Mouse);
        EXPECT_EQ(out[i].mouse.fs, expected[i]);
        EXPECT_NE(out[i].mouse.time, 0u);
    }
    // Reports count from 1 and events from 0: column 5, row 3 becomes col 4, row 2.
    EXPECT_EQ(out[0].mouse.row, 2);
    EXPECT_EQ(out[0].mouse.col, 4);
    EXPECT_EQ(out[1].mouse.row, 3);
    EXPECT_EQ(out[1].mouse.col, 6);
}

// Ties setting names to decoded keys rather than to hand-made records. For C-M-F1 the parameter is
// 7, and 7 - 1 = 6 is Ctrl 4 plus Alt 2.
TEST(KeySetting, NamesMatchTheKeysTheTerminalSends) {
    struct Case {
        const char* setting;
        std::string typed;
    } cases[] = {{"F12", "\x1b[24~"}, {"S-F5", "\x1b[15;2~"}, {"C-]", "\x1d"}, {"M-F1", "\x1b[1;3P"},
                 {"q", "q"},          {"C-M-F1", "\x1b[1;7P"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        KeySetting s;
        ASSERT_TRUE(s.Parse(c.setting));
        std::vector<VioInput> typed = Decode(c.typed);
        ASSERT_EQ(typed.size(), 1u);
        // The second argument is the key's position in the setting, counted from 0; a setting of
        // one key has only position 0.
        EXPECT_TRUE(s.Matches(typed[0].key, 0));
    }
    KeySetting f12;
    ASSERT_TRUE(f12.Parse("F12"));
    EXPECT_FALSE(f12.Matches(Decode("\x1b[24;2~")[0].key, 0));  // Shift+F12 is another key
    EXPECT_FALSE(f12.Matches(Decode("\x1b[23~")[0].key, 0));
}

TEST(KeySetting, TwoKeySequenceAndBadNames) {
    KeySetting quit;
    ASSERT_TRUE(quit.Parse("C-] q"));
    // The space separates two keys, which are then matched one at a time by position.
    EXPECT_EQ(quit.Length(), 2u);
    EXPECT_TRUE(quit.Matches(Decode("\x1d")[0].key, 0));
    EXPECT_TRUE(quit.Matches(Decode("q")[0].key, 1));
    // Case matters: Q differs from q in its character and carries Shift.
    EXPECT_FALSE(quit.Matches(Decode("Q")[0].key, 1));
    // Function keys outside F1 to F12, modifiers on plain letters or digits, three keys, and a
    // word that names no key. Alt+x, for one, is decoded as Esc and x without Alt, so M-x would
    // have no single record to match.
    for (const char* bad : {"", "F13", "F0", "Fx", "C-1", "S-q", "M-x", "a b c", "banana"}) {
        SCOPED_TRACE(bad);
        KeySetting s;
        EXPECT_FALSE(s.Parse(bad));
    }
}

}  // namespace
