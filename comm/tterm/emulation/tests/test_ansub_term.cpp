// The ANSI engine, stream -> screen: cursor sequences, erases, attributes in
// both dialects, the parsers, sequence splitting and cancelling, wrapping,
// the bounds of the sequence buffer, and a random-byte run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tterm/emulation/ansub_term.h"
#include "tterm/emulation/tests/control_string_cases.h"
#include "tterm/emulation/tests/random_stream.h"
#include "tterm/emulation/tests/screen_fixture.h"

namespace {

using screen_fixture::Attribute;
using screen_fixture::Cursor;
using screen_fixture::Lines;
using screen_fixture::Position;

// A 5 x 10 engine whose lines start as "aaaaaaaaaa" .. "eeeeeeeeee".
class Engine : public screen_fixture::ModelTerminal<ANSUBTerm> {
public:
    // The base is built in its default mode 0, whatever mode the test asks for, which is what
    // keeps a pipe and a thread out of the test. The dialect under test (0 or 100) is chosen only
    // afterwards, by SetAnsubEmulationMode.
    explicit Engine(int mode, ScreenSize size = {5, 10}) : ModelTerminal(size, size) {
        ClearAll();
        SetAnsubEmulationMode(mode);
        for (unsigned line = 1; line <= Total().row; ++line) {
            std::string text(Total().column, char('a' + line - 1));
            WriteStringAt(text.data(), static_cast<int>(text.size()), Total().row - line, 0);
        }
    }
    // Hides ModelTerminal's Feed, which calls WriteBlock; this engine takes its bytes through
    // ProcessChunk. Because the hidden template member is not used here, ANSUBTerm does not need a
    // WriteBlock.
    void Feed(const std::string& bytes, const std::vector<std::size_t>& cuts = {}) {
        screen_fixture::FeedInChunks(
            [this](unsigned char* chunk, unsigned length) { ProcessChunk(chunk, length); }, bytes, cuts);
    }
    // Sets the start through the model and not with an H sequence, so a fault in addressing cannot
    // disturb the start of the other cases.
    void Place(Position p) { screen_fixture::PlaceCursor(*this, p.line, p.column); }
};

// A std::string, so that ESC + "[5A" concatenates, which two literals joined by + would not. It
// also ends the \x escape, which would otherwise swallow hex digits that follow it.
const std::string ESC = "\x1b";
// Must match what Engine's constructor writes at its default size; RunCases compares against it
// whenever a case gives no lines.
const std::vector<std::string> untouched = {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd",
                                            "eeeeeeeeee"};

struct StreamCase {
    const char* name;
    int mode;
    Position start;
    std::string bytes;
    Position cursor;
    // A screen that ends up blank has to be given as five empty strings, since an empty vector
    // means the opposite.
    std::vector<std::string> lines;  // empty: the lines stay as they were
    // Offsets have to ascend: FeedInChunks skips one that lies before the previous cut or past the
    // end. {1} sends the first byte alone and the rest after it.
    std::vector<std::size_t> cuts = {};
};

// Gives each case a fresh engine, so no attribute, cursor or half-read sequence leaks into the
// next one. The checks are EXPECTs, so one failing case does not hide those after it.
void RunCases(const std::vector<StreamCase>& cases) {
    for (const StreamCase& c : cases) {
        Engine t(c.mode);
        t.Place(c.start);
        t.Feed(c.bytes, c.cuts);
        EXPECT_EQ(Cursor(t), c.cursor) << c.name;
        EXPECT_EQ(Lines(t), c.lines.empty() ? untouched : c.lines) << c.name;
        // Holds every case to a stream that ends outside a sequence; one that stops in the middle
        // of a sequence cannot be listed here. It also catches a parser that acts correctly but
        // stays waiting for more bytes.
        EXPECT_TRUE(t.BetweenSequences()) << c.name;
    }
}

// Relative moves stop at the edge, while an address outside the screen is dropped and leaves the
// cursor alone, except that 999;999 goes to the bottom-right. A missing number counts as 1 in
// both. A written 0 counts as 1 for A, but makes an H address invalid.
TEST(AnsubCursor, MovesAndAddressesStayInsideTheScreen) {
    RunCases({
        {"5A on line 3 stops at line 1", 0, {3, 4}, ESC + "[5A", {1, 4}, {}},
        {"A moves one line", 0, {3, 4}, ESC + "[A", {2, 4}, {}},
        {"0A moves one line", 100, {3, 4}, ESC + "[0A", {2, 4}, {}},
        {"2B stops at the last line", 0, {4, 4}, ESC + "[2B", {5, 4}, {}},
        {"20C stops at the last column", 0, {2, 2}, ESC + "[20C", {2, 10}, {}},
        {"3D stops at column 1", 100, {2, 2}, ESC + "[3D", {2, 1}, {}},
        {"999;999H goes bottom-right", 0, {2, 2}, ESC + "[999;999H", {5, 10}, {}},
        {"0;5H does nothing", 0, {2, 2}, ESC + "[0;5H", {2, 2}, {}},
        {"200;1H beyond the last line does nothing", 100, {2, 2}, ESC + "[200;1H", {2, 2}, {}},
        {"3;11H beyond the last column does nothing", 0, {2, 2}, ESC + "[3;11H", {2, 2}, {}},
        {";5H is line 1 column 5", 0, {3, 3}, ESC + "[;5H", {1, 5}, {}},
        {"4;H is line 4 column 1", 0, {3, 3}, ESC + "[4;H", {4, 1}, {}},
        {"H homes", 100, {3, 3}, ESC + "[H", {1, 1}, {}},
        {"f addresses like H", 0, {1, 1}, ESC + "[4;7f", {4, 7}, {}},
        {"unknown final is consumed", 0, {2, 3}, ESC + "[5z", {2, 3}, {}},
        {"n is not a mode-0 sequence", 0, {2, 3}, ESC + "[6n", {2, 3}, {}},
        {"huge count saturates", 0, {4, 4}, ESC + "[99999999999999999999999A", {1, 4}, {}},
        {"huge address does nothing", 0, {2, 2}, ESC + "[99999999999999999999;1H", {2, 2}, {}},
    });
}

// A control inside a sequence drops the sequence and still acts: after ESC [ 5, the CR moves from
// column 5 to 1, and X and Y land in columns 1 and 2, leaving the cursor at column 3. Of the two
// split cases, {1} parts ESC from the bracket and {1, 2, 3, 4, 5} sends the six bytes one by one.
TEST(AnsubStream, SplittingCancellingAndNonSequences) {
    RunCases({
        {"ESC ( B is one sequence and shows nothing", 0, {1, 1}, ESC + "(B", {1, 1}, {}},
        {"ESC split from [ still forms a sequence", 0, {1, 1}, ESC + "[3;4H", {3, 4}, {}, {1}},
        {"a sequence split in every place", 0, {1, 1}, ESC + "[3;4H", {3, 4}, {}, {1, 2, 3, 4, 5}},
        {"CR inside a sequence cancels it and is performed",
         0,
         {2, 5},
         ESC + "[5" + "\rXY",
         {2, 3},
         {"aaaaaaaaaa", "XYbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"}},
        {"ESC ESC restarts the sequence", 0, {1, 1}, ESC + ESC + "[2B", {3, 1}, {}},
        {"BS stops at column 1", 0, {2, 2}, "\b\b\b", {2, 1}, {}},
        {"TAB and other controls are ignored", 0, {2, 2}, "\t\x01\x0e", {2, 2}, {}},
        {"LF keeps the column", 0, {2, 6}, "\n", {3, 6}, {}},
        {"LF on the bottom line scrolls",
         0,
         {5, 6},
         "\n",
         {5, 6},
         {"bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee", ""}},
        {"text with high bytes and DEL is printed",
         0,
         {1, 1},
         "x\x7f\xb3",
         {1, 4},
         {"x\x7f\xb3"
          "aaaaaaa",
          "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"}},
    });
}

TEST(AnsubStream, ControlStringsAreConsumedWholeWhateverTheCut) {
    // Both dialects have to swallow the strings alike. Cut 0 yields no first piece, so each case
    // also runs once uncut.
    for (int mode : {0, 100})
        for (const screen_fixture::ScreenCase& c : ControlStringCases())
            for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
                Engine t(mode);
                // The shared cases are written for a blank screen, but the constructor has filled
                // it with letters. No Place follows, so the expected positions also rely on the
                // cursor being at the top-left here.
                t.ClearAll();
                t.Feed(c.bytes, {cut});
                // ASSERT ends the test at the first mismatch; otherwise a single broken case would
                // report again for nearly every cut.
                ASSERT_EQ(Lines(t), c.lines) << c.name << ", mode " << mode << ", cut at " << cut;
                ASSERT_EQ(Cursor(t), c.cursor) << c.name << ", mode " << mode << ", cut at " << cut;
            }
}

// From column 7 of 10, four characters fit and six go to the next row, so the cursor ends at
// column 7 again. On the bottom row that wrap scrolls first, so the six stand on a blank line;
// higher up they overwrite and "cccc" remains. A run that ends exactly at the edge moves to the
// next line at once, with no pending wrap. Sixteen characters from column 9 split into 2, 10 and
// 4.
TEST(AnsubText, RunsWrapAtTheRightEdge) {
    RunCases({
        {"10 characters at w-4 on the bottom row scroll",
         0,
         {5, 7},
         "0123456789",
         {5, 7},
         {"bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeee0123", "456789"}},
        {"10 characters at w-4 above the bottom",
         0,
         {2, 7},
         "0123456789",
         {3, 7},
         {"aaaaaaaaaa", "bbbbbb0123", "456789cccc", "dddddddddd", "eeeeeeeeee"}},
        {"a run that exactly fills the row wraps at once",
         0,
         {1, 7},
         "wxyz",
         {2, 1},
         {"aaaaaawxyz", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"}},
        {"a run longer than two rows keeps every character",
         100,
         {3, 9},
         "ABCDEFGHIJKLMNOP",
         {5, 5},
         {"aaaaaaaaaa", "bbbbbbbbbb", "ccccccccAB", "CDEFGHIJKL", "MNOPeeeeee"}},
    });
}

TEST(AnsubErase, EraseSequencesInBothDialects) {
    const std::vector<std::string> toEnd = {"aaaaaaaaaa", "bbbbbbbbbb", "ccc", "", ""};
    const std::vector<std::string> toCursor = {"", "", "    cccccc", "dddddddddd", "eeeeeeeeee"};
    const std::vector<std::string> cleared = {"", "", "", "", ""};
    const std::vector<std::string> lineToEnd = {"aaaaaaaaaa", "bbbbbbbbbb", "ccc", "dddddddddd",
                                                "eeeeeeeeee"};
    const std::vector<std::string> lineToCursor = {"aaaaaaaaaa", "bbbbbbbbbb", "    cccccc", "dddddddddd",
                                                   "eeeeeeeeee"};
    const std::vector<std::string> lineGone = {"aaaaaaaaaa", "bbbbbbbbbb", "", "dddddddddd", "eeeeeeeeee"};
    // The dialects differ in two places: 2J homes the cursor only in mode 100, and 1K and 2K act
    // only in mode 0. 02J has the value 2 and still does nothing, so the length of the parameter
    // matters as well as its value.
    RunCases({
        {"J mode 0", 0, {3, 4}, ESC + "[J", {3, 4}, toEnd},
        {"0J mode 0", 0, {3, 4}, ESC + "[0J", {3, 4}, toEnd},
        {"1J mode 0", 0, {3, 4}, ESC + "[1J", {3, 4}, toCursor},
        {"2J mode 0 keeps the cursor", 0, {3, 4}, ESC + "[2J", {3, 4}, cleared},
        {"J mode 100", 100, {3, 4}, ESC + "[J", {3, 4}, toEnd},
        {"0J mode 100", 100, {3, 4}, ESC + "[0J", {3, 4}, toEnd},
        {"1J mode 100", 100, {3, 4}, ESC + "[1J", {3, 4}, toCursor},
        {"2J mode 100 homes", 100, {3, 4}, ESC + "[2J", {1, 1}, cleared},
        {"02J is too long", 0, {3, 4}, ESC + "[02J", {3, 4}, {}},
        {"K mode 0", 0, {3, 4}, ESC + "[K", {3, 4}, lineToEnd},
        {"0K mode 100", 100, {3, 4}, ESC + "[0K", {3, 4}, lineToEnd},
        {"1K mode 0", 0, {3, 4}, ESC + "[1K", {3, 4}, lineToCursor},
        {"2K mode 0", 0, {3, 4}, ESC + "[2K", {3, 4}, lineGone},
        {"1K mode 100 does nothing", 100, {3, 4}, ESC + "[1K", {3, 4}, {}},
        {"2K mode 100 does nothing", 100, {3, 4}, ESC + "[2K", {3, 4}, {}},
    });
}

// Each case sets attributes and then prints "x" at the top-left.
TEST(AnsubAttributes, DialectsPickTheirOwnParameters) {
    struct Case {
        const char* name;
        int mode;
        // Leaves out the first ESC, which the loop below adds; further sequences in the same
        // string bring their own.
        std::string sequence;
        // The PC attribute byte: foreground in the low four bits, where 0x08 is bright, background
        // in the next three, and 0x80 for blinking. Bold red on blue is 0x08 + 0x04 + 0x10 = 0x1C.
        unsigned attribute;
    };
    // Parameter colours have red as 1 and blue as 4, the PC has them the other way round, so 36;41
    // (6 on 1) becomes 3 on 4, 0x43. Parameters apply from left to right: in 1;;5 the empty one
    // resets the bold before blinking is set, giving 0x87. An extended colour takes its own
    // arguments along even where it has no effect, or the 5 in 38;5;196 would turn on blinking.
    const Case cases[] = {
        {"31m mode 100 is red (PC 4)", 100, "[31m", 0x04},
        {"31m mode 0 does nothing", 0, "[31m", 0x07},
        {"131m mode 0 is red", 0, "[131m", 0x04},
        {"1;31;44m mode 100 is bold red on blue", 100, "[1;31;44m", 0x1C},
        {"m mode 100 resets to white on black", 100, "[1;31;44m" + ESC + "[m", 0x07},
        {"0m mode 100 resets colours", 100, "[33;45m" + ESC + "[0m", 0x07},
        {"1;;5m: bold, reset, blink", 0, "[1;;5m", 0x87},
        {"4m mode 0 underlines in the underline colour", 0, "[4m", 0x02},
        {"4m mode 100 is not underline", 100, "[4m", 0x07},
        {"7m reverses", 100, "[34;7m", 0x10},
        {"8m mode 100 conceals", 100, "[42;8m", 0x22},
        {"22m mode 0 ends bold", 0, "[1m" + ESC + "[22m", 0x07},
        {"22m mode 100 does nothing", 100, "[1m" + ESC + "[22m", 0x0F},
        {"24;25;27m mode 0", 0, "[4;5;7m" + ESC + "[24;25;27m", 0x07},
        {"colour map 30-37", 100, "[36;41m", 0x43},
        {"background 47, foreground 30", 100, "[47;30m", 0x70},
        {"m mode 0 keeps colours", 0, "[136m" + ESC + "[1m" + ESC + "[m", 0x03},
        {"only ;: two resets", 100, "[1;33m" + ESC + "[;;;m", 0x07},
        {"the 21st value is ignored", 0, "[" + std::string(20, ';') + "5m", 0x07},
        {"the 20th value applies", 0, "[" + std::string(19, ';') + "5m", 0x87},
        {"huge value is ignored", 100, "[99999999999999999999999m", 0x07},
        // Extended colours: one attribute each, the nearest PC colour.
        {"38;5;196m mode 100 is red", 100, "[38;5;196m", 0x04},
        {"38;5;196m mode 0 is consumed: no blink from its 5", 0, "[38;5;196m", 0x07},
        {"38;2;1;2;5m mode 0 is consumed: no bold, no blink", 0, "[38;2;1;2;5m", 0x07},
        {"38;5;9m is bright red", 100, "[38;5;9m", 0x0C},
        {"48;5;21m is a blue background", 100, "[48;5;21m", 0x17},
        {"48;5;231m white background is light grey", 100, "[48;5;231m", 0x77},
        {"38;2;255;255;0m is yellow", 100, "[38;2;255;255;0m", 0x0E},
        {"48;2;255;255;0m background has no yellow: brown", 100, "[48;2;255;255;0m", 0x67},
        {"38;5;240m grey is dark grey", 100, "[38;5;240m", 0x08},
        {"attributes after the colour apply", 100, "[38;5;196;1;5m", 0x8C},
        {"38;5 without its number is consumed", 100, "[31;38;5m", 0x04},
        {"38;5;300m out of range is consumed", 100, "[38;5;300;1m", 0x0F},
        {"colon form 38:5:196", 100, "[38:5:196;1m", 0x0C},
        {"colon form with a colour space", 100, "[38:2::0:170:0m", 0x02},
        {"colon form 48:2:r:g:b", 100, "[48:2:170:0:170m", 0x57},
        {"colon form in mode 0 is consumed", 0, "[38:5:1m", 0x07},
    };
    for (const Case& c : cases) {
        Engine t(c.mode);
        t.Place({1, 1});
        t.Feed(ESC + c.sequence + "x");
        EXPECT_EQ(Attribute(t, 1, 1), c.attribute) << c.name;
        // Column 2 still holds the constructor's letter, so its 0x07 shows that a sequence affects
        // only what is printed after it.
        EXPECT_EQ(Attribute(t, 1, 2), 0x07u) << c.name << ": cells already written keep theirs";
    }
}

TEST(AnsubParsers, TwoNumbersAndLists) {
    // 9999 is the parsers' mark for a missing number. The two-number parser makes an exception for
    // empty text, whose first number is 0, and it ignores a third number.
    Engine t(0);
    struct Pair {
        const char* text;
        int first, second;
    };
    for (const Pair& p : {Pair{"", 0, 9999}, Pair{"12", 12, 9999}, Pair{";7", 9999, 7}, Pair{"3;", 3, 9999},
                          Pair{"3;4;5", 3, 4}, Pair{";", 9999, 9999}}) {
        // Neither -1 is an expected result, so an output that the parser fails to set is noticed.
        int first = -1, second = -1;
        t.ParseEscapeSequenceData(reinterpret_cast<const unsigned char*>(p.text), first, second);
        EXPECT_EQ(first, p.first) << p.text;
        EXPECT_EQ(second, p.second) << p.text;
    }
    struct List {
        const char* text;
        std::vector<int> values;
    };
    // The list parser returns a single 9999 for empty text and keeps gaps between numbers, as in
    // 1;;5. Text made only of separators gives two missing values however many there are, which is
    // why ;;;m counts as two resets above.
    const List lists[] = {
        {"", {9999}},
        {"42", {42}},
        {"1;;5", {1, 9999, 5}},
        {";1", {9999, 1}},
        {"1;", {1, 9999}},
        {";", {9999, 9999}},
        {";;;;", {9999, 9999}},
        {"1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const List& l : lists) {
        // Values are stored from index 1, so 20 of them fill indexes 1 to 20. The extra element at
        // index 21 holds -7 as a guard: the list of 22 numbers would overwrite it if the parser
        // did not stop at its limit.
        int values[ANSUBTerm::MaxAttributeValues + 2];
        values[ANSUBTerm::MaxAttributeValues + 1] = -7;
        const int count =
            t.FlexiParseEscapeSequenceData(reinterpret_cast<const unsigned char*>(l.text), values);
        EXPECT_EQ(std::vector<int>(values + 1, values + 1 + count), l.values) << l.text;
        EXPECT_EQ(values[ANSUBTerm::MaxAttributeValues + 1], -7) << l.text << ": nothing past 20 values";
    }
    // Leading blanks are skipped, a minus sign is taken and reading stops at the first character
    // that is not a digit.
    EXPECT_EQ(ANSUBTerm::ReadNumber(reinterpret_cast<const unsigned char*>(" -12x")), -12);
    // Fifteen digits would overflow an int; the result stops at 999999, which also stays distinct
    // from the 9999 of a missing number.
    EXPECT_EQ(ANSUBTerm::ReadNumber(reinterpret_cast<const unsigned char*>("123456789012345")), 999999);
}

TEST(AnsubBounds, LongSequencesAreDroppedWithoutEffect) {
    // The leading zeros add length without changing the numbers, so both strings mean 3;4 and only
    // the one character between 36 and 37 decides whether H acts. An overlong sequence must still
    // be read up to its final letter, or the remaining digits would be printed as text.
    const std::string fits = std::string(33, '0') + "3;4";  // 36 parameter characters
    const std::string tooLong = std::string(34, '0') + "3;4";
    RunCases({
        {"36 parameter characters still act", 0, {1, 1}, ESC + "[" + fits + "H", {3, 4}, {}},
        {"37 are dropped at the final letter", 0, {1, 1}, ESC + "[" + tooLong + "H", {1, 1}, {}},
        {"a very long one is dropped and text goes on",
         0,
         {1, 1},
         ESC + "[" + std::string(500, '7') + "Hok",
         {1, 3},
         {"okaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"}},
        {"the next sequence works again", 0, {1, 1}, ESC + "[" + tooLong + "H" + ESC + "[2;2H", {2, 2}, {}},
    });
}

// Random bytes with a bias towards sequence characters: the engine keeps the
// cursor in the buffer and never touches memory outside it (run under the
// sanitizer configuration to check the latter).
TEST(AnsubBounds, RandomBytesKeepTheModelSound) {
    for (int mode : {0, 100}) {
        // A fixed seed for each mode makes a failing run repeatable.
        std::mt19937 random(20261231u + mode);
        Engine t(mode, {7, 13});
        // The same engine serves all rounds, so a sequence or string left open by one round runs
        // on into the next.
        for (int round = 0; round < 2000; ++round) {
            const std::string bytes = random_stream::Next(random);
            // Next returns at least one byte, so the remainder never divides by zero. A cut of 0
            // feeds the bytes in one piece.
            t.Feed(bytes, {random() % bytes.size()});
            ASSERT_LT(t.Cursor().row, t.Total().row);
            ASSERT_LT(t.Cursor().column, t.Total().column);
        }
    }
}

}  // namespace
