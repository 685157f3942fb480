// ASNIbbsTerm, stream in, screen out: the dialect-100 sequences, save and
// restore, what it ignores, and BBS-style art on a 25 x 80 screen.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testsupport/param_name.h"
#include "tterm/emulation/tests/control_string_cases.h"
#include "tterm/emulation/tests/random_stream.h"
#include "tterm/emulation/tests/row_editing_cases.h"
#include "tterm/emulation/tests/sequence_end_cases.h"
#include "tterm/emulation/tests/screen_fixture.h"
#include "tterm/emulation/ansibbs_term.h"

using screen_fixture::Attribute;
using screen_fixture::Cursor;
using screen_fixture::Lines;
using screen_fixture::Position;

namespace {

class Bbs : public screen_fixture::ModelTerminal<ASNIbbsTerm> {
public:
    Bbs(ScreenSize size) : ModelTerminal(size, size) {}
};

constexpr ScreenSize kSmall{5, 10};

std::unique_ptr<Bbs> Play(const std::string& bytes, ScreenSize size = kSmall,
                          const std::vector<std::size_t>& cuts = {}) {
    return screen_fixture::Play<Bbs>(bytes, size, cuts);
}

using Case = screen_fixture::ScreenCase;

const Case kCases[] = {
    {"clear screen homes the cursor", "abc\r\ndef\x1b[2JX", {"X", "", "", "", ""}, {1, 2}},
    {"erase below", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[0J", {"abc", "d", "", "", ""}, {2, 2}},
    {"erase below without a parameter", "abc\r\ndef\x1b[1;3H\x1b[J", {"ab", "", "", "", ""}, {1, 3}},
    {"erase above", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J", {"", "  f", "ghi", "", ""}, {2, 2}},
    {"insert lines", "a\r\nb\r\nc\x1b[2;1H\x1b[Lx\x1b[4;1H\x1b[2L", {"a", "x", "b", "", ""}, {4, 1}},
    {"erase line to the end only", "abcdef\x1b[1;3H\x1b[K\x1b[1K\x1b[2K", {"ab", "", "", "", ""}, {1, 3}},
    {"save and restore the position", "\x1b[2;3H\x1b[s\x1b[5;5H\x1b[uX", {"", "  X", "", "", ""}, {2, 4}},
    {"VT100 escapes are consumed",
     "\x1b[?1h\x1b=\x1b"
     "7\x1b(0q\x1b"
     "D\x1b"
     "Mq",
     {"qq", "", "", "", ""},
     {1, 3}},
    {"full line then colour then letter wraps",
     "0123456789\x1b[31mx",
     {"0123456789", "x", "", "", ""},
     {2, 2}},
    {"full line then CR LF makes no empty line", "0123456789\r\nx", {"0123456789", "x", "", "", ""}, {2, 2}},
    {"wrap-around off with ?7l", "\x1b[?7l0123456789abc", {"012345678c", "", "", "", ""}, {1, 10}},
    {"wrap-around off with =7l and back",
     "\x1b[=7l0123456789ab\x1b[=7h\rcdefghijklm",
     {"cdefghijkl", "m", "", "", ""},
     {2, 2}},
    {"LF on the last line scrolls", "a\r\nb\r\nc\r\nd\r\ne\nf", {"b", "c", "d", "e", " f"}, {5, 3}},
    {"cursor moves clamp to the screen", "\x1b[9A\x1b[99C\x1b[99B\x1b[99DX", {"", "", "", "", "X"}, {5, 2}},
    {"tabs as on the VT100", "\tA", {"        A", "", "", "", ""}, {1, 10}},
};

class EmuBbsStreamToScreen : public ::testing::TestWithParam<Case> {};

TEST_P(EmuBbsStreamToScreen, ScreenAndCursorWhateverTheCut) {
    const Case& c = GetParam();
    auto whole = Play(c.bytes);
    EXPECT_EQ(Lines(*whole), c.lines);
    EXPECT_EQ(Cursor(*whole), c.cursor);
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        auto t = Play(c.bytes, kSmall, {cut});
        ASSERT_EQ(Lines(*t), c.lines) << "cut at " << cut;
        ASSERT_EQ(Cursor(*t), c.cursor) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(EmuAnsiBbs, EmuBbsStreamToScreen, ::testing::ValuesIn(kCases),
                         testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuAnsiBbsControlStrings, EmuBbsStreamToScreen,
                         ::testing::ValuesIn(ControlStringCases()), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuAnsiBbsSequenceEnds, EmuBbsStreamToScreen, ::testing::ValuesIn(SequenceEndCases()),
                         testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(EmuAnsiBbsRowEditing, EmuBbsStreamToScreen, ::testing::ValuesIn(RowEditingCases()),
                         testsupport::ParamName());

TEST(EmuBbsAttributes, ColoursBoldAndReset) {
    auto t = Play("\x1b[1;31;44mA\x1b[mB\x1b[32;8mC\x1b[0;5;47;30mD\x1b[7mE\x1b[4mF");
    EXPECT_EQ(Attribute(*t, 1, 1), 0x1Cu);  // bold red on blue
    EXPECT_EQ(Attribute(*t, 1, 2), 0x07u);  // white on black
    EXPECT_EQ(Attribute(*t, 1, 3), 0x00u);  // concealed: foreground = background
    EXPECT_EQ(Attribute(*t, 1, 4), 0xF0u);  // blinking black on white
    EXPECT_EQ(Attribute(*t, 1, 5), 0x87u);  // reversed
    EXPECT_EQ(Attribute(*t, 1, 6), 0x87u);  // no underline in this dialect
}

// The blanks that editing leaves are an erase's: the current colours.
TEST(EmuBbsAttributes, EditedBlanksTakeTheCurrentColours) {
    auto t = Play("0123456789\r\n0123456789\r\n0123456789\r\n\x1b[1;44m\x1b[4;1H\x1b[K"
                  "\x1b[1;3H\x1b[2@\x1b[2;3H\x1b[2P\x1b[3;3H\x1b[2X");
    const unsigned erased = Attribute(*t, 4, 1);
    EXPECT_NE(erased, Attribute(*t, 1, 1));
    for (const Position& blank : {Position{1, 3}, Position{1, 4}, Position{2, 9}, Position{2, 10}, Position{3, 4}})
        EXPECT_EQ(Attribute(*t, blank.line, blank.column), erased) << blank;
    EXPECT_EQ(Attribute(*t, 1, 5), Attribute(*t, 1, 1)) << "the moved cells keep theirs";
}

TEST(EmuBbsAttributes, SaveAndRestoreLeaveTheAttributes) {
    auto t = Play("\x1b[1m\x1b[s\x1b[0m\x1b[uA");
    EXPECT_EQ(Attribute(*t, 1, 1), 0x07u);
}

TEST(EmuBbsIdentity, NameModesAndNoKeyCalls) {
    auto t = Play("\x1b[?1h\x1b[20h\x1b[?6h\x1b[?5h");
    EXPECT_STREQ(t->GetTermName(), "ansi");
    for (int mode = 0; mode < VT100Core::ModeCount; ++mode)
        EXPECT_EQ(t->GetModeStatus(mode), mode == VT100Core::DECANM ? 1 : 0) << mode;
}

// BBS-style art on the full 25 x 80 screen: a boxed, coloured banner drawn
// with cursor positioning, saved positions, CP437 blocks and an 80-column
// line that must not leave an empty line behind it.
TEST(EmuBbsArt, BoxedBannerRendersAsDrawn) {
    std::string art = "\x1b[0m\x1b[2J\x1b[1;44;37m";
    art += "\xC9" + std::string(78, '\xCD') + "\xBB";  // 80 columns, then CR LF
    art += "\r\n\xBA\x1b[s\x1b[78C\xBA\x1b[u\x1b[33m  KALTRIX BBS  \x1b[37m";
    art += "\r\n\xC8" + std::string(78, '\xCD') + "\xBC\r\n";
    art += "\x1b[0;31m\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0\x1b[0m end";
    std::vector<std::string> expected(25);
    expected[0] = "\xC9" + std::string(78, '\xCD') + "\xBB";
    expected[1] = "\xBA  KALTRIX BBS  " + std::string(63, ' ') + "\xBA";
    expected[2] = "\xC8" + std::string(78, '\xCD') + "\xBC";
    expected[3] = "\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0 end";
    for (std::size_t cut = 0; cut < art.size(); cut += 7) {
        auto t = Play(art, ScreenSize{25, 80}, {cut});
        ASSERT_EQ(Lines(*t), expected) << "cut at " << cut;
        EXPECT_EQ(Attribute(*t, 2, 4), 0x1Eu);   // yellow on blue inside the box
        EXPECT_EQ(Attribute(*t, 2, 80), 0x1Fu);  // the box in bold white on blue
        EXPECT_EQ(Attribute(*t, 4, 1), 0x04u);
        EXPECT_EQ(Cursor(*t), (Position{4, 13}));
    }
}

// Lines drawn to the last column one after another, with a colour change
// before each next line's first character: no line is lost to an overwrite.
TEST(EmuBbsArt, ColourfulFullLinesStackWithoutGaps) {
    std::string art = "\x1b[2J";
    for (int row = 0; row < 30; ++row)
        art +=
            "\x1b[" + std::to_string(31 + row % 7) + "m" + std::string(80, static_cast<char>('A' + row % 26));
    auto t = Play(art, ScreenSize{25, 80});
    auto lines = Lines(*t);
    // 30 lines written on 25: the first five scrolled off and the last one
    // still waits for its wrap.
    for (int line = 1; line <= 25; ++line)
        EXPECT_EQ(lines[line - 1], std::string(80, static_cast<char>('A' + (line + 4) % 26))) << line;
    EXPECT_EQ(Cursor(*t), (Position{25, 80}));
}

// Random bytes: the cursor stays in the buffer and nothing outside the model
// is touched (the sanitizer build checks that).
TEST(EmuBbsBounds, RandomBytesKeepTheModelSound) {
    std::mt19937 random(20270105u);
    auto t = std::make_unique<Bbs>(ScreenSize{7, 13});
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = random_stream::Next(random);
        t->Feed(bytes, {random() % bytes.size()});
        ASSERT_LT(t->Cursor().row, t->Total().row);
        ASSERT_LT(t->Cursor().column, t->Total().column);
    }
}

}  // namespace
