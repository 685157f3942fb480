// VT100Term, stream in, screen out: each case feeds bytes to a model-only
// terminal and checks the screen lines, the cursor and, where it matters,
// the attributes. The same streams are fed cut at every position, so no
// result may depend on how the line's bytes arrived.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keys/keyrun.h"
#include "testsupport/param_name.h"
#include "tterm/emulation/tests/control_string_cases.h"
#include "tterm/emulation/tests/random_stream.h"
#include "tterm/emulation/tests/row_editing_cases.h"
#include "tterm/emulation/tests/sequence_end_cases.h"
#include "tterm/emulation/tests/screen_fixture.h"
#include "tterm/emulation/vt100_term.h"

using screen_fixture::Cursor;
using screen_fixture::Lines;
using screen_fixture::Position;

namespace {

// A VT100 over the model only, counting the front-end calls that a screen
// alone cannot show.
class Vt100 : public screen_fixture::ModelTerminal<VT100Term> {
public:
    // The one size is passed for both of the base's size arguments, the same way the other tests
    // here build a Terminal.
    Vt100(ScreenSize size) : ModelTerminal(size, size) {}
    // Counts the call and then runs Terminal's own version, so a test can check both the number of
    // switches and the colours left afterwards. Without the base call the count would stand alone.
    void ColorSwitchScreen() override {
        ++switches;
        Terminal::ColorSwitchScreen();
    }
    // Appends a sign and the LED's number to one string, so the order of the calls is kept as well
    // as their effect: setting 1 and then resetting 2 reads "+1-2". Neither override calls the
    // base.
    void SetLED(int led) override { leds += "+" + std::to_string(led); }
    void ResetLED(int led) override { leds += "-" + std::to_string(led); }

    // Runs on over the terminal's whole life and is not cleared between feeds, so a later check
    // expects the running total.
    int switches = 0;
    std::string leds;
};

constexpr ScreenSize kSmall{5, 10};

// Feeds the bytes to a new terminal and returns it alive, so a test can look at it and then feed
// more on top of the same state. The cuts are offsets into the bytes at which the stream is split;
// with none it goes in undivided.
std::unique_ptr<Vt100> Play(const std::string& bytes, ScreenSize size = kSmall,
                            const std::vector<std::size_t>& cuts = {}) {
    return screen_fixture::Play<Vt100>(bytes, size, cuts);
}

using Case = screen_fixture::ScreenCase;

// The fixed-up behaviours come first: deferred wrap, scrolling at the
// bottom margin, no wrap-around.
const Case kCases[] = {
    {"plain text", "abc", {"abc", "", "", "", ""}, {1, 4}},
    {"full line waits on the last column", "0123456789", {"0123456789", "", "", "", ""}, {1, 10}},
    {"full line then CR LF makes no empty line", "0123456789\r\nx", {"0123456789", "x", "", "", ""}, {2, 2}},
    {"full line then a letter wraps it", "0123456789x", {"0123456789", "x", "", "", ""}, {2, 2}},
    {"attribute between full line and letter keeps the wrap",
     "0123456789\x1b[1mx\x1b[m",
     {"0123456789", "x", "", "", ""},
     {2, 2}},
    {"charset switch keeps the wrap", "0123456789\x1b(0q\x1b(B", {"0123456789", "\xC4", "", "", ""}, {2, 2}},
    {"BS cancels the wrap", "0123456789\bx", {"01234567x9", "", "", "", ""}, {1, 10}},
    {"erase cancels the wrap", "0123456789\x1b[Kx", {"012345678x", "", "", "", ""}, {1, 10}},
    {"cursor move cancels the wrap", "0123456789\x1b[Dx", {"01234567x9", "", "", "", ""}, {1, 10}},
    {"LF cancels the wrap", "0123456789\nx", {"0123456789", "         x", "", "", ""}, {2, 10}},
    {"long run wraps line by line",
     "0123456789abcdefghijKL",
     {"0123456789", "abcdefghij", "KL", "", ""},
     {3, 3}},
    {"wrap on the last line scrolls", "\x1b[5;1H0123456789x", {"", "", "", "0123456789", "x"}, {5, 2}},
    {"wrap-around off overwrites the last column",
     "\x1b[?7l0123456789abc",
     {"012345678c", "", "", "", ""},
     {1, 10}},
    {"wrap-around off from the middle", "\x1b[?7l\x1b[1;8Habcdef", {"       abf", "", "", "", ""}, {1, 10}},
    {"LF at the bottom margin scrolls the region only",
     "\x1b[1;1Htop\x1b[5;1Hbot\x1b[2;4r\x1b[2;1Hr2\x1b[3;1Hr3\x1b[4;1Hr4\nX",
     {"top", "r3", "r4", "  X", "bot"},
     {4, 4}},
    {"LF below the bottom margin stops at the last line",
     "\x1b[2;3r\x1b[4;1Ha\n\n\nX",
     {"", "", "", "a", " X"},
     {5, 3}},
    {"LF above the region moves down", "\x1b[3;4r\x1b[1;1Ha\nb", {"a", " b", "", "", ""}, {2, 3}},
    {"VT and FF act as LF",
     "a\x0b"
     "b\x0c"
     "c",
     {"a", " b", "  c", "", ""},
     {3, 4}},
    {"LNM makes LF return the carriage", "\x1b[20hab\ncd\x1b[20l\nx", {"ab", "cd", "  x", "", ""}, {3, 4}},
    {"index at the bottom margin scrolls",
     "\x1b[2;3r\x1b[2;1Ha\x1b[3;1Hb\x1b"
     "D"
     "c",
     {"", "b", " c", "", ""},
     {3, 3}},
    {"next line returns the carriage",
     "ab\x1b"
     "Ecd",
     {"ab", "cd", "", "", ""},
     {2, 3}},
    {"reverse index at the top margin scrolls down",
     "\x1b[2;4r\x1b[2;1Ha\x1b[2;1H\x1bMb",
     {"", "b", "a", "", ""},
     {2, 2}},
    {"reverse index on line 1 outside the region stays",
     "\x1b[2;4r\x1b[1;1Ha\x1bMb",
     {"ab", "", "", "", ""},
     {1, 3}},
    {"margins home the cursor", "\x1b[3;4H\x1b[2;4rX", {"X", "", "", "", ""}, {1, 2}},
    {"bad margins are not taken", "\x1b[4;2r\x1b[5;1Ha\n", {"", "", "", "a", ""}, {5, 2}},
    {"origin mode homes to the top margin", "\x1b[2;4r\x1b[?6h\x1b[HA", {"", "A", "", "", ""}, {2, 2}},
    {"origin mode limits moves down to the bottom margin",
     "\x1b[2;4r\x1b[?6h\x1b[9BZ",
     {"", "", "", "Z", ""},
     {4, 2}},
    {"origin mode addresses relative lines",
     "\x1b[2;4r\x1b[?6h\x1b[2;3HA\x1b[4;1HB",
     {"", "", "  AB", "", ""},
     {3, 5}},
    {"leaving origin mode homes to the screen",
     "\x1b[5;1H\x1b[2;4r\x1b[?6h\x1b[3;1H\x1b[?6lA",
     {"A", "", "", "", ""},
     {1, 2}},
    {"setting origin mode from the last line stays on screen",
     "\x1b[5;1H\x1b[3;5r\x1b[5;1H\x1b[?6hA",
     {"", "", "A", "", ""},
     {3, 2}},
    {"999;999 goes to the corner of the region",
     "\x1b[2;4r\x1b[?6h\x1b[999;999HZ",
     {"", "", "", "         Z", ""},
     {4, 10}},
    {"tab stops every eight columns then the last column", "\tA\tB", {"        AB", "", "", "", ""}, {1, 10}},
    {"tab on a full line stays", "\t\tX\tY", {"         Y", "", "", "", ""}, {1, 10}},
    {"tab set and clear",
     "\x1b[1;4H\x1bH\r\tA\x1b[1;9H\x1b[g\r\t\tB\x1b[3g\r\tC",
     {"   A     C", "", "", "", ""},
     {1, 10}},
    {"save and restore the cursor",
     "\x1b[2;3H\x1b"
     "7\x1b[5;5H\x1b"
     "8X",
     {"", "  X", "", "", ""},
     {2, 4}},
    {"line drawing through G0", "\x1b(0lqk\x1b(Bx", {"\xDA\xC4\xBFx", "", "", "", ""}, {1, 5}},
    {"G1 stays ASCII until designated", "\x0eq\x1b)0q\x0fq", {"q\xC4q", "", "", "", ""}, {1, 4}},
    {"United Kingdom pound", "\x1b(A#\x1b(B#", {"\x9C#", "", "", "", ""}, {1, 3}},
    {"ESC O moves like the cursor keys",
     "\x1b[2;2H\x1bOA\x1bOD\x1bOB\x1bOCX",
     {"", " X", "", "", ""},
     {2, 3}},
    {"ESC O C on the last column stays", "\x1b[1;10H\x1bOCX", {"         X", "", "", "", ""}, {1, 10}},
    {"ESC O with another letter prints it", "a\x1bOxb", {"axb", "", "", "", ""}, {1, 4}},
    {"insert line inside the region", "a\r\nb\r\nc\x1b[2;1H\x1b[L", {"a", "", "b", "c", ""}, {2, 1}},
    {"insert line honours its count", "a\r\nb\r\nc\x1b[1;1H\x1b[2L", {"", "", "a", "b", "c"}, {1, 1}},
    {"insert line outside the region does nothing",
     "\x1b[3;4ra\x1b[1;1H\x1b[L",
     {"a", "", "", "", ""},
     {1, 1}},
    {"delete line inside the region, blank lines at its bottom",
     "a\r\nb\r\nc\r\nd\r\ne\x1b[2;4r\x1b[2;1H\x1b[2M",
     {"a", "d", "", "", "e"},
     {2, 1}},
    {"delete line outside the region does nothing", "a\x1b[3;4r\x1b[1;1H\x1b[M", {"a", "", "", "", ""}, {1, 1}},
    {"alignment pattern",
     "\x1b#8",
     {"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"},
     {1, 1}},
    {"erase below and above",
     "abc\r\ndef\r\nghi\x1b[2;2H\x1b[J\x1b[1;2H\x1b[1J",
     {"  c", "d", "", "", ""},
     {1, 2}},
    {"erase in line, left and whole",
     "abcdef\x1b[1;3H\x1b[1K\r\nxyz\x1b[2K",
     {"   def", "", "", "", ""},
     {2, 4}},
    {"CAN ends a sequence", "\x1b[2\x18J", {"J", "", "", "", ""}, {1, 2}},
    {"CR inside a sequence is done and the sequence goes on",
     "ab\x1b[2\r;5HX",
     {"ab", "    X", "", "", ""},
     {2, 6}},
    {"VT52 mode ignores control sequences until ESC <",
     "\x1b[?2l\x1b[2;2HX\x1b<\x1b[2;2HY",
     {"X", " Y", "", "", ""},
     {2, 3}},
    {"unknown sequences are consumed, intermediates and all", "a\x1b[5z\x1b%b\x1b#3c", {"ac", "", "", "", ""}, {1, 3}},
    {"an overlong sequence is dropped whole",
     "a\x1b[" + std::string(60, '1') + "Cb",
     {"ab", "", "", "", ""},
     {1, 3}},
};

// Holds no state: each test builds its own terminal from the case. Both tests below run for each
// of the four lists instantiated after them, so a case added to a list is also tried with cuts.
class EmuStreamToScreen : public ::testing::TestWithParam<Case> {};

TEST_P(EmuStreamToScreen, ScreenAndCursor) {
    const Case& c = GetParam();
    auto t = Play(c.bytes);
    // The expected lines name all five rows but leave out trailing blanks: "abc" stands for a row
    // of ten columns, while blanks before text do count.
    EXPECT_EQ(Lines(*t), c.lines);
    // Row and column count from 1, so "abc" leaves the cursor at {1, 4}. After ten characters it
    // is still at {1, 10}, because the wrap waits for the next letter.
    EXPECT_EQ(Cursor(*t), c.cursor);
}

// Every case again, with the stream cut once at every position and fed a
// byte at a time: the screen must come out the same.
TEST_P(EmuStreamToScreen, SameScreenWhateverTheCut) {
    const Case& c = GetParam();
    // Offsets run from 1 to size - 1, so both pieces hold at least one byte: "abc" is tried as "a"
    // + "bc" and as "ab" + "c". A stream of one byte has no cut and skips the loop.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        auto t = Play(c.bytes, kSmall, {cut});
        // ASSERT leaves the test at the first cut that differs; EXPECT would report the same fault
        // again for many later cuts. The message gives the offset to replay.
        ASSERT_EQ(Lines(*t), c.lines) << "cut at " << cut;
        ASSERT_EQ(Cursor(*t), c.cursor) << "cut at " << cut;
    }
    // With a cut at each offset, n bytes arrive as n pieces. This asks more than a single cut
    // does: "\x1b[1m" is spread over four feeds, so a half-read sequence has to survive several of
    // them in a row.
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    auto t = Play(c.bytes, kSmall, everyByte);
    EXPECT_EQ(Lines(*t), c.lines);
    EXPECT_EQ(Cursor(*t), c.cursor);
}

// The four instantiations share one suite, so each needs a prefix of its own; googletest builds
// the full test name from it.
INSTANTIATE_TEST_SUITE_P(EmuVt100, EmuStreamToScreen, ::testing::ValuesIn(kCases), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuVt100ControlStrings, EmuStreamToScreen, ::testing::ValuesIn(ControlStringCases()),
                         testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuVt100SequenceEnds, EmuStreamToScreen, ::testing::ValuesIn(SequenceEndCases()),
                         testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuVt100RowEditing, EmuStreamToScreen, ::testing::ValuesIn(RowEditingCases()),
                         testsupport::ParamName());

TEST(EmuVt100Attributes, FlagsApplyAndColoursDoNotInDialectZero) {
    // An attribute byte holds the foreground in its low four bits, the background in the next
    // three and blink in the top bit. Reverse swaps the two colours but leaves the bold bit 0x08
    // in place, so bold 0x0F becomes 0x78 and not 0xF0.
    auto t = Play("\x1b[1mA\x1b[7mB\x1b[0mC\x1b[4mD\x1b[24;31mE\x1b[5mF\x1b[m");
    using screen_fixture::Attribute;
    EXPECT_EQ(Attribute(*t, 1, 1), 0x0Fu);  // bold
    EXPECT_EQ(Attribute(*t, 1, 2), 0x78u);  // bold and reverse
    EXPECT_EQ(Attribute(*t, 1, 3), 0x07u);
    EXPECT_EQ(Attribute(*t, 1, 4) & 0x0Fu, 2u);  // underline shown in the underline colour
    // The 24 in the same sequence has to end the underline, or the low bits would still read 2
    // here.
    EXPECT_EQ(Attribute(*t, 1, 5), 0x07u);       // 31 is no colour under VT100
    EXPECT_EQ(Attribute(*t, 1, 6), 0x87u);       // blink
}

// Under the colour setting: each case sets attributes, then prints "x" at
// the top-left; without it the same sequences leave plain white on black.
TEST(EmuVt100Attributes, ColoursUnderTheirSetting) {
    // Hides the file's own Case inside this test. Both expected values are whole attribute bytes,
    // background in the high half.
    struct Case {
        const char* name;
        std::string sequence;
        unsigned withColours, without;
    };
    // The sequences count red as 1 and blue as 4, the attribute byte the other way round, so bits
    // 0 and 2 change places. 96 is bright 6: 6 becomes 3, plus 8 for bright gives 0x0B. A
    // background has no bright bit, since the top bit is blink, so 104 gives the same 0x17 as 44.
    const Case cases[] = {
        {"31 red", "\x1b[31m", 0x04, 0x07},
        {"bold red is light red", "\x1b[1;31m", 0x0C, 0x0F},
        {"44 blue background", "\x1b[44m", 0x17, 0x07},
        {"96 bright cyan", "\x1b[96m", 0x0B, 0x07},
        {"104 bright blue background is blue", "\x1b[104m", 0x17, 0x07},
        {"39 and 49 go back to plain", "\x1b[33;45m\x1b[39;49m", 0x07, 0x07},
        {"0 resets the colours too", "\x1b[31;44m\x1b[m", 0x07, 0x07},
        {"0 then bold", "\x1b[32m\x1b[0;1m", 0x0F, 0x0F},
        {"reverse swaps the colours", "\x1b[7;31m", 0x40, 0x70},
        {"256 colours, nearest", "\x1b[38;5;196m", 0x04, 0x07},
        {"direct colour, nearest", "\x1b[48;2;0;0;170m", 0x17, 0x07},
        {"colon form", "\x1b[38:5:10m", 0x0A, 0x07},
        {"the own colour codes stay", "\x1b[132m", 0x02, 0x02},
        {"39 on a reverse screen is its foreground", "\x1b[?5h\x1b[31;39m", 0x70, 0x70},
    };
    for (bool colours : {true, false})
        for (const Case& c : cases) {
            // Built by hand because Play feeds its bytes before it returns, too late for the
            // colour setting to affect them.
            auto t = std::make_unique<Vt100>(kSmall);
            t->ansiColours = colours;
            t->Feed(c.sequence + "x");
            EXPECT_EQ(screen_fixture::Attribute(*t, 1, 1), colours ? c.withColours : c.without)
                << c.name << (colours ? ", with colours" : ", without");
        }
}

TEST(EmuVt100Attributes, SaveAndRestoreCarryTheFlags) {
    // The literal is split after each \x1b because a hex escape takes in all hex digits that
    // follow: "\x1b7" would be read as one number and not as ESC and 7. Bold is saved, switched
    // off and restored, so an A at 0x07 would mean that only the position came back.
    auto t = Play(
        "\x1b[1m\x1b"
        "7\x1b[m\x1b"
        "8A");
    EXPECT_EQ(screen_fixture::Attribute(*t, 1, 1), 0x0Fu);
}

TEST(EmuVt100Modes, ReverseScreenSwitchesOnlyOnChange) {
    auto t = Play("\x1b[?5h\x1b[?5h");
    EXPECT_EQ(t->switches, 1);
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECSCNM), 1);
    EXPECT_EQ(t->Foreground(), 0u);
    EXPECT_EQ(t->Background(), 7u);
    // The total goes from 1 to 2: the first reset changes the mode, the second finds it already
    // off.
    t->Feed("\x1b[?5l\x1b[?5l");
    EXPECT_EQ(t->switches, 2);
    EXPECT_EQ(t->Foreground(), 7u);
}

TEST(EmuVt100Modes, ModeFlagsFollowTheSequences) {
    auto t = Play("\x1b[?1h\x1b[20h");
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECCKM), 1);
    EXPECT_EQ(t->GetModeStatus(VT100Core::LNM), 1);
    // One sequence carries two modes. DECCKM is on already, so DECOM shows that the second
    // parameter is taken too.
    t->Feed("\x1b[?1;6h");
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECOM), 1);
    // ?2l has to come last: it turns on VT52 mode, in which the other control sequences would be
    // ignored. ESC < below is what leads out again.
    t->Feed("\x1b[?1l\x1b[20l\x1b[?2l");
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECCKM), 0);
    EXPECT_EQ(t->GetModeStatus(VT100Core::LNM), 0);
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECANM), 0);
    t->Feed("\x1b<");
    EXPECT_EQ(t->GetModeStatus(VT100Core::DECANM), 1);
}

TEST(EmuVt100Modes, ColumnModeResizesClearsAndHomes) {
    auto t = Play("abc\x1b[2;3r\x1b[3;3H\x1b[?3h");
    EXPECT_EQ(t->Total().column, 132u);
    EXPECT_EQ(Lines(*t)[0], "");
    EXPECT_EQ(Cursor(*t), (Position{1, 1}));
    t->Feed("\x1b[5;1Hx\n");  // margins are the whole screen again: the last line scrolls
    EXPECT_EQ(Lines(*t)[3], "x");
    // Resetting the mode gives 80 columns, not the 10 this terminal started with.
    t->Feed("\x1b[?3l");
    EXPECT_EQ(t->Total().column, 80u);
}

// The key program follows the host's modes: the build's own vt100.key
// declares DECCKM, DECANM, LNM and DECKPAM.
TEST(EmuVt100KeyModes, TheKeyProgramFollowsTheModes) {
    auto t = std::make_unique<Vt100>(kSmall);
    // The key object is handed over with the call; the test keeps no pointer of its own and must
    // not delete it.
    t->SetKeyObject(new KEY_OBJECT("vt100"));
    // Stops here if the key program did not load, as the mode values below come from it, and
    // prints the path that was tried.
    ASSERT_TRUE(t->KeyObject()->loaded()) << t->KeyObject()->key_path();
    const KEY_OBJECT& keys = *t->KeyObject();
    t->Feed("\x1b[?1h\x1b=\x1b[20h\x1b[?2l");
    EXPECT_EQ(keys.mode_value("DECCKM"), 1);
    EXPECT_EQ(keys.mode_value("DECKPAM"), 1);
    EXPECT_EQ(keys.mode_value("LNM"), 1);
    EXPECT_EQ(keys.mode_value("DECANM"), 0);
    // ESC < has to lead, because the terminal is still in VT52 mode and would ignore the two
    // control sequences at the end.
    t->Feed("\x1b<\x1b>\x1b[?1l\x1b[20l");
    EXPECT_EQ(keys.mode_value("DECANM"), 1);
    EXPECT_EQ(keys.mode_value("DECKPAM"), 0);
    EXPECT_EQ(keys.mode_value("DECCKM"), 0);
    EXPECT_EQ(keys.mode_value("LNM"), 0);
}

TEST(EmuVt100Modes, OriginModeOnAFullScreen) {
    auto t = Play("\x1b[5;20r\x1b[?6h\x1b[H", ScreenSize{24, 80});
    EXPECT_EQ(Cursor(*t), (Position{5, 1}));
    t->Feed("\x1b[20B");
    EXPECT_EQ(Cursor(*t), (Position{20, 1}));
    // Lines count from the top margin: 16 means 5 + 16 - 1 = 20. The x leaves a wrap waiting in
    // column 80, which the moves up cancel, so the column stays 80.
    t->Feed("\x1b[16;80Hx\x1b[A\x1b[99A");  // the last column of the region, then up to its top
    EXPECT_EQ(Cursor(*t), (Position{5, 80}));
    t->Feed("\x1b[17;1Hy");  // beyond the region: ignored
    EXPECT_EQ(screen_fixture::Line(*t, 5), std::string(79, ' ') + "y");
    t->Feed("\x1b[?6l\x1b[24;1Hz");
    EXPECT_EQ(screen_fixture::Line(*t, 24), "z");
}

TEST(EmuVt100Modes, AResizeByTheFrontEndResetsTheMargins) {
    auto t = Play("\x1b[2;4r");
    ScreenSize taller{8, 10};
    t->Resize(taller);
    t->Feed("\x1b[8;1Ha\nb");  // the new last line scrolls the whole screen
    EXPECT_EQ(Lines(*t)[6], "a");
    EXPECT_EQ(Lines(*t)[7], " b");
}

TEST(EmuVt100LEDs, LoadLEDsSetsAndResets) {
    // No parameter, or 0, resets all four LEDs in order, 1 and 4 set just those two, and 5 calls
    // nothing. In "0;2" the parameters are taken from left to right, so LED 2 is set after the
    // reset.
    auto t = Play("\x1b[q\x1b[1;4q\x1b[0;2q\x1b[5q");
    EXPECT_EQ(t->leds, "-1-2-3-4+1+4-1-2-3-4+2");
}

TEST(EmuVt100Text, HighBytesGoThroughTheTerminalMap) {
    auto t = std::make_unique<Vt100>(kSmall);
    // Maps 0xA3 to 0x9C. The second byte, 0xB0, has no entry set here and has to come through
    // unchanged.
    t->SetMapEntry(163, 156);
    t->Feed("\xA3\xB0");
    EXPECT_EQ(Lines(*t)[0], "\x9C\xB0");
}

TEST(EmuVt100Text, WideScreenTabsStopAtSeventyThree) {
    // Nine tabs reach column 1 + 9 * 8 = 73, and X moves the cursor to 74. The next tab finds no
    // further stop and goes to column 80, where Y leaves the cursor waiting.
    auto t = Play("\t\t\t\t\t\t\t\t\tX", ScreenSize{24, 80});
    EXPECT_EQ(Cursor(*t), (Position{1, 74}));
    t->Feed("\tY");
    EXPECT_EQ(Cursor(*t), (Position{1, 80}));
    // The tenth tab goes from 73 straight to column 200, not to 81: a wider screen gets no further
    // stops at the start.
    auto u = Play("\t\t\t\t\t\t\t\t\t\tX", ScreenSize{24, 200});
    EXPECT_EQ(Cursor(*u), (Position{1, 200}));
    u->Feed("\x1b[1;150H\x1bH\x1b[1;1H\x1b[3g\tY");  // no stop past 132 can be set
    EXPECT_EQ(Cursor(*u), (Position{1, 200}));
}

// Random bytes, colours on and off: the cursor stays in the buffer, whatever
// size the column mode gives it, and nothing outside the model is touched
// (the sanitizer build checks that).
TEST(EmuVt100Bounds, RandomBytesKeepTheModelSound) {
    for (bool colours : {false, true}) {
        // The seed is fixed, so a failure can be repeated, and differs by one between the two
        // settings, so each gets its own bytes.
        std::mt19937 random(20270104u + colours);
        auto t = std::make_unique<Vt100>(ScreenSize{7, 13});
        t->ansiColours = colours;
        // One terminal lives through all the rounds, so modes, margins and unfinished sequences
        // from one round carry over into the next.
        for (int round = 0; round < 3000; ++round) {
            const std::string bytes = random_stream::Next(random);
            // The remainder needs a non-empty string from Next. The cut can be 0 here, unlike in
            // the tests above, so Feed also has to cope with an empty first piece.
            t->Feed(bytes, {random() % bytes.size()});
            // The member Cursor() counts from 0, unlike screen_fixture::Cursor, so the bound is
            // strict. Total() is read again each round because column mode may have changed it.
            ASSERT_LT(t->Cursor().row, t->Total().row);
            ASSERT_LT(t->Cursor().column, t->Total().column);
        }
    }
}

TEST(EmuVt100Identity, Name) {
    auto t = std::make_unique<Vt100>(kSmall);
    EXPECT_STREQ(t->GetTermName(), "vt100");
}

// The terminal reaches its emulation only while the emulation lives: what
// the line sends after it has gone changes nothing (and touches no freed
// emulation).
TEST(EmuVt100Identity, TheTerminalHandsBytesToTheEmulationAttachedToIt) {
    ScreenSize size = kSmall;
    // Declared before the emulation and outside its block, so that the terminal outlives what is
    // attached to it.
    Terminal terminal(size, size, 0);
    const auto feed = [&terminal](const std::string& bytes) {
        terminal.Receive(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned>(bytes.size()));
    };
    feed("lost");
    {
        // Constructing the emulation attaches it to the terminal, and the end of the block
        // detaches it again.
        VT100Term emulation(terminal, 0);
        EXPECT_STREQ(terminal.GetTermName(), "vt100");
        feed("ab\x1b[2;3Hc");
        EXPECT_EQ(Lines(terminal)[0], "ab");
        EXPECT_EQ(Lines(terminal)[1], "  c");
    }
    EXPECT_STREQ(terminal.GetTermName(), "");
    feed("\x1b[Hzz");
    EXPECT_EQ(Lines(terminal)[0], "ab");
}

}  // namespace
