// The screen model: bounds, scrolling into the history, region operations,
// attributes, resize and scroll-back paging.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tterm/emulation/terminal.h"
#include "tterm/emulation/tests/screen_fixture.h"

namespace {

using screen_fixture::Line;
using screen_fixture::Lines;

// Terminal with its model steps in reach.
class ModelOnly : public Terminal {
public:
    ModelOnly(ScreenSize visibleSize, ScreenSize totalSize, unsigned history)
        : Terminal(visibleSize, totalSize, history) {
        // Gives the tests blank cells to start from, so the lines they don't write compare equal
        // to "".
        ClearAll();
    }
    using Terminal::AdvanceCursor;
    using Terminal::ClearAll;
    using Terminal::EraseCells;
    using Terminal::EraseModelRow;

    // Writes text at the start of 1-based line `line`.
    void Put(unsigned line, const std::string& text) {
        WriteStringAt(const_cast<char*>(text.c_str()), static_cast<int>(text.size()), Total().row - line, 0);
    }
    // Writes the lines "L1" .. "L<count>" as a host would, top line first,
    // scrolling once the screen is full.
    void Numbered(unsigned count) {
        for (unsigned n = 1; n <= count; ++n) {
            // Once the screen is full, each further line first scrolls and then goes on the bottom
            // line. With 14 lines on 4 rows, L11 to L14 stay and L1 to L10 leave at the top.
            if (n > Total().row) ScrollUp(1);
            Put(std::min(n, Total().row), "L" + std::to_string(n));
        }
    }
};

// The buffer has rows 0 to 3 and columns 0 to 9. Moves to row 4 or column 10 are dropped whole and
// not clamped, so the cursor keeps the 1, 2 of the one valid move.
TEST(TerminalModel, PositionsOutsideTheBufferChangeNothing) {
    ModelOnly t({4, 10}, {4, 10}, 0);
    t.Put(1, "abcdefghij");
    const auto before = Lines(t);
    t.MoveCursor(1, 2);
    t.MoveCursor(4, 0);
    t.MoveCursor(0, 10);
    EXPECT_EQ(t.Cursor().row, 1u);
    EXPECT_EQ(t.Cursor().column, 2u);
    t.WriteCharAt('X', 4, 0);
    t.WriteCharAt('X', 0, 10);
    t.WriteStringAt(const_cast<char*>("XY"), 2, 7, 0);
    t.WriteStringAt(const_cast<char*>("XY"), -1, 0, 0);
    t.EraseCells(9, 0, 3);
    t.EraseCells(3, 12, 20);
    t.EraseModelRow(4, 100);
    EXPECT_EQ(Lines(t), before);
    EXPECT_EQ(t.Row(4), nullptr);
    // Outside the buffer Row gives a null pointer, but CellAt still gives a cell to read, with
    // attribute 0.
    EXPECT_EQ(t.CellAt(0, 10).attribute, 0);
}

// From column 5 of 8 only three characters fit; the rest are lost and don't wrap to the next line.
// Writing leaves the cursor at column 5, so the caller moves it with AdvanceCursor, which stops at
// the last column, 7.
TEST(TerminalModel, WritesAreClippedAtTheRowEndAndLeaveTheCursor) {
    ModelOnly t({3, 8}, {3, 8}, 0);
    t.MoveCursor(2, 5);
    t.WriteString(const_cast<char*>("123456"), 6);
    EXPECT_EQ(Line(t, 1), "     123");
    EXPECT_EQ(Line(t, 2), "");
    EXPECT_EQ(t.Cursor().column, 5u);
    t.AdvanceCursor(100);
    EXPECT_EQ(t.Cursor().column, 7u);
}

TEST(TerminalModel, ErasesFollowTheCursor) {
    struct Case {
        const char* name;
        void (Terminal::*erase)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"EraseToEOL", &Terminal::EraseToEOL, {"aaaa", "bb", "cccc"}},
        {"EraseLineToCursor", &Terminal::EraseLineToCursor, {"aaaa", "   b", "cccc"}},
        {"EraseCursorLine", &Terminal::EraseCursorLine, {"aaaa", "", "cccc"}},
        {"EraseToEndOfScreen", &Terminal::EraseToEndOfScreen, {"aaaa", "bb", ""}},
        {"EraseToCursor", &Terminal::EraseToCursor, {"", "   b", "cccc"}},
        {"ClearScreen", &Terminal::ClearScreen, {"", "", ""}},
        {"EScreen", &Terminal::EScreen, {"EEEE", "EEEE", "EEEE"}},
    };
    for (const Case& c : cases) {
        ModelOnly t({3, 4}, {3, 4}, 0);
        t.Put(1, "aaaa");
        t.Put(2, "bbbb");
        t.Put(3, "cccc");
        // The middle line's third cell. Erases in both directions include the cursor's own cell:
        // to the end of the line leaves "bb", and up to the cursor leaves three blanks and one
        // "b".
        t.MoveCursor(1, 2);
        (t.*c.erase)();
        EXPECT_EQ(Lines(t), c.expected) << c.name;
    }
}

TEST(TerminalModel, ScrollUpKeepsTheLinesThatLeaveTheTop) {
    ModelOnly t({3, 4}, {3, 4}, 10);
    t.Put(1, "one");
    t.Put(2, "two");
    t.Put(3, "thr");
    t.ScrollUp(2);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"thr", "", ""}));
    EXPECT_EQ(t.HistoryLines(), 2u);
    // Scrolling down brings in a blank line at the top; it doesn't take lines back out of the
    // history, so the count stays at 2.
    t.ScrollDown(1);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"", "thr", ""}));
    EXPECT_EQ(t.HistoryLines(), 2u);
}

TEST(TerminalModel, RegionScrollsStayInsideTheRegion) {
    ModelOnly t({5, 4}, {5, 4}, 10);
    for (unsigned line = 1; line <= 5; ++line) t.Put(line, std::string(4, char('0' + line)));
    t.SetRegion({3, 0}, {1, 3});  // lines 2 to 4
    t.ScrollRegionUp(1);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"1111", "3333", "4444", "", "5555"}));
    // The region holds 3333, 4444 and a blank line. Moving down by two pushes the last two out and
    // leaves 3333 on the region's bottom line.
    t.ScrollRegionDown(2);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"1111", "", "", "3333", "5555"}));
    EXPECT_EQ(t.HistoryLines(), 0u) << "a partial region keeps no history";
    t.MoveCursor(2, 0);  // line 3
    t.InsertLine(1);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"1111", "", "", "", "5555"}));
    t.MoveCursor(4, 0);  // line 1, outside the region
    t.InsertLine(1);
    EXPECT_EQ(Line(t, 1), "1111");
}

TEST(TerminalModel, ANarrowRegionScrollsOnlyItsColumns) {
    ModelOnly t({3, 4}, {3, 4}, 10);
    for (unsigned line = 1; line <= 3; ++line) t.Put(line, std::string(4, char('0' + line)));
    t.SetRegion({2, 1}, {0, 2});  // columns 2 and 3 of every line
    t.ScrollRegionUp(1);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"1221", "2332", "3  3"}));
    t.ScrollRegionDown(1);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"1  1", "2222", "3333"}));
    EXPECT_EQ(t.HistoryLines(), 0u);
}

// Each operation reports exactly the rows it changed, once.
TEST(TerminalModel, DamageNamesTheRowsThatChanged) {
    ModelOnly t({4, 5}, {4, 5}, 10);
    auto taken = [&t] {
        std::vector<unsigned> rows;
        // Taking the damage also clears it, so each call reports only what changed since the one
        // before. The first call below discards what building and clearing the terminal left
        // behind.
        t.TakeDamage([&rows](unsigned r) { rows.push_back(r); });
        return rows;
    };
    taken();
    EXPECT_TRUE(taken().empty());
    t.Put(2, "ab");
    t.EraseCells(0, 1, 2);
    EXPECT_EQ(taken(), (std::vector<unsigned>{2, 0}));
    t.SetRegion({2, 0}, {1, 4});
    t.ScrollRegionUp(1);
    EXPECT_EQ(taken(), (std::vector<unsigned>{2, 1}));
    // The region set above doesn't limit this scroll: it moves the whole buffer and so reports all
    // four rows, from the top line down.
    t.ScrollUp(1);
    EXPECT_EQ(taken(), (std::vector<unsigned>{3, 2, 1, 0}));
    t.MoveCursor(1, 0);
    EXPECT_FALSE(t.HasDamage()) << "a cursor move changes no cell";
}

// The history keeps the newest lines up to its limit, in order, however
// often the ring has gone round, and a new limit keeps the newest.
TEST(TerminalHistory, TheLimitKeepsTheNewestLines) {
    ModelOnly t({2, 4}, {2, 4}, 5);
    // Twelve lines pass through a history of five, which leaves L8 to L12. The number back counts
    // from 1 for the newest line, and both 0 and anything past the oldest give a null pointer.
    t.Numbered(14);  // L1 .. L12 have left the screen
    ASSERT_EQ(t.HistoryLines(), 5u);
    auto line = [&t](unsigned back) {
        const Character* cells = t.HistoryLine(back);
        std::string text;
        // Stops at the first blank, and a null line gives an empty string.
        for (unsigned c = 0; cells && c < 4 && cells[c].character != ' '; ++c) text += cells[c].character;
        return text;
    };
    EXPECT_EQ(line(1), "L12");
    EXPECT_EQ(line(5), "L8");
    EXPECT_EQ(t.HistoryLine(6), nullptr);
    EXPECT_EQ(t.HistoryLine(0), nullptr);
    t.SetHistoryLimit(3);
    EXPECT_EQ(t.HistoryLines(), 3u);
    EXPECT_EQ(line(1), "L12");
    EXPECT_EQ(line(3), "L10");
    // A larger limit doesn't bring dropped lines back. L10 to L12 are held, and the two scrolls
    // add L13 and L14, so with room for four L10 goes.
    t.SetHistoryLimit(4);
    t.ScrollUp(1);
    t.ScrollUp(1);
    EXPECT_EQ(t.HistoryLines(), 4u);
    EXPECT_EQ(line(1), "L14");
    EXPECT_EQ(line(4), "L11");
    t.SetHistoryLimit(Terminal::MaxHistoryLines + 1);
    EXPECT_EQ(t.HistoryLimit(), Terminal::MaxHistoryLines);
    // A limit of 0 drops what is held and also keeps later scrolls from storing anything.
    t.SetHistoryLimit(0);
    t.ScrollUp(1);
    EXPECT_EQ(t.HistoryLines(), 0u);
}

// With no region set, a region scroll covers the whole buffer and saves the line that leaves, as
// ScrollUp does. Entering the history then shows its newest line at the bottom of the screen.
TEST(TerminalModel, WholeBufferRegionScrollFeedsTheHistory) {
    ModelOnly t({2, 3}, {2, 3}, 10);
    t.Put(1, "top");
    t.ScrollRegionUp(1);
    EXPECT_EQ(t.HistoryLines(), 1u);
    ASSERT_TRUE(t.EnterHistory());
    EXPECT_EQ(Line(t, 2), "top");
}

TEST(TerminalModel, InsertLineInsertsAsManyLinesAsAsked) {
    ModelOnly t({4, 2}, {4, 2}, 0);
    for (unsigned line = 1; line <= 4; ++line) t.Put(line, std::string(2, char('0' + line)));
    t.MoveCursor(2, 0);  // line 2
    t.InsertLine(2);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"11", "", "", "22"}));
}

TEST(TerminalModel, CurrentAttributeFromColoursAndFlags) {
    struct Case {
        unsigned fg, bg;
        int bold, reverse, underline, blink;
        unsigned expected;
    };
    // The low three bits are the foreground, 0x08 is bold, the next three bits the background and
    // 0x80 blink. Underline shows as foreground 2 and is applied before reverse, bold after it. In
    // the last case 7 on 0 becomes 2 on 0, reversed 0 on 2, or 0x20; bold makes it 0x28 and blink
    // 0xA8.
    const Case cases[] = {
        {7, 0, 0, 0, 0, 0, 0x07}, {4, 1, 0, 0, 0, 0, 0x14}, {4, 1, 1, 0, 0, 0, 0x1C},
        {4, 1, 0, 1, 0, 0, 0x41}, {4, 1, 1, 1, 0, 0, 0x49}, {4, 1, 0, 0, 1, 0, 0x12},
        {4, 1, 0, 0, 0, 1, 0x94}, {7, 0, 1, 1, 1, 1, 0xA8},
    };
    for (const Case& c : cases) {
        ModelOnly t({1, 1}, {1, 1}, 0);
        t.SetForeground(c.fg);
        t.SetBackground(c.bg);
        t.SetBold(c.bold);
        t.SetReverse(c.reverse);
        t.SetUnderline(c.underline);
        t.SetBlink(c.blink);
        t.UpdateColourAttribute();
        EXPECT_EQ(t.CurrentAttribute(), c.expected)
            << c.fg << " on " << c.bg << " b" << c.bold << " r" << c.reverse << " u" << c.underline;
    }
}

TEST(TerminalModel, ColourSwitchTwiceRestoresEveryCell) {
    ModelOnly t({1, 3}, {1, 3}, 0);
    // The switch exchanges the two three-bit colours and leaves bold and blink where they are. For
    // 0x1E the background becomes 6, the low bits of E, and 0x08 stays set.
    for (unsigned char a : {0x07, 0x1E, 0xCF}) {
        t.SetForeground(a & 0x0F);
        t.SetBackground((a >> 4) & 0x07);
        t.SetBlink(a >> 7);
        t.UpdateColourAttribute();
        t.WriteCharAt('x', 0, 0);
        t.ColorSwitchScreen();
        const unsigned switched = t.CellAt(0, 0).attribute;
        t.ColorSwitchScreen();
        EXPECT_EQ(t.CellAt(0, 0).attribute, a);
        EXPECT_EQ(switched & 0x88u, a & 0x88u);
        EXPECT_EQ((switched >> 4) & 7u, a & 7u);
    }
}

// As a window's terminal: the top line stays on top; a shorter screen loses
// the lines below the cursor first, then the top ones, into the history
// while the width stays.
TEST(TerminalModel, ResizeKeepsTheTopAndTheCursorsLine) {
    ModelOnly t({4, 10}, {4, 10}, 5);
    t.Put(1, "top");
    t.Put(2, "bottomline");
    t.Put(3, "L1");
    t.Put(4, "L2");
    // Sends "top" into the history and leaves a blank fourth line, which is what the shorter
    // screen can lose first.
    t.ScrollUp(1);
    ASSERT_EQ(t.HistoryLines(), 1u);
    t.MoveCursor(3, 9);  // the top line, the last column
    ScreenSize smaller{3, 6};
    // The blank line below goes, so the top line is now row 2 and not 3. Column 9 no longer exists
    // and the cursor is held at 5, while "bottomline" is cut to six characters.
    t.Resize(smaller);
    EXPECT_EQ(t.Total().row, 3u);
    EXPECT_EQ(t.Visible().column, 6u);
    EXPECT_EQ(t.Cursor().row, 2u);
    EXPECT_EQ(t.Cursor().column, 5u);
    EXPECT_EQ(t.LastLine(), 3u);
    EXPECT_EQ(t.HistoryLines(), 0u) << "history lines of the old width are dropped";
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"bottom", "L1", "L2"}));

    ScreenSize taller{5, 6};
    // New blank lines are added below the text. The cursor's row number rises from 2 to 4 although
    // its line doesn't move, because rows count from the bottom.
    t.Resize(taller);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"bottom", "L1", "L2", "", ""}));
    EXPECT_EQ(t.Cursor().row, 4u) << "still on the top line";
    t.MoveCursor(2, 0);  // line 3, "L2"
    ScreenSize shorter{2, 6};
    // Three lines must go: the two blank ones below the cursor first, then "bottom" at the top.
    // The width is unchanged, so that line can be kept in the history.
    t.Resize(shorter);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(t.Cursor().row, 0u) << "the cursor's line is the last one";
    EXPECT_EQ(t.HistoryLines(), 1u) << "the line above went into the history";

    // A size of zero is raised to one row and one column, so the buffer always has a cell.
    ScreenSize zero{0, 0};
    t.Resize(zero);
    EXPECT_EQ(t.Total().row, 1u);
    EXPECT_EQ(t.Total().column, 1u);
}

// History paging on a 4-row screen (steps of 3 lines) over 10 history lines
// L1 .. L10; each row lists the bottom line of the page shown.
TEST(TerminalHistory, PagesStepByVisibleRowsLessOneAndStopAtBothEnds) {
    ModelOnly t({4, 6}, {4, 6}, 50);
    t.Numbered(14);  // the screen keeps L11 .. L14 (bottom = L14)
    ASSERT_EQ(t.HistoryLines(), 10u);
    ASSERT_TRUE(t.EnterHistory());
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"L7", "L8", "L9", "L10"}));
    for (unsigned c = 0; c < 6; ++c) EXPECT_EQ(t.CellAt(0, c).attribute, 0x07);
    struct Step {
        // older picks the direction, and moved is the result expected from the call. At either end
        // the call returns false and the same page stays on the screen.
        bool older;
        bool moved;
        const char* bottom;
    };
    const Step steps[] = {
        {true, true, "L7"},  {true, true, "L4"},   {true, false, "L4"},  // oldest page shows L1 on top
        {false, true, "L7"}, {false, true, "L10"}, {false, false, "L10"},
    };
    for (const Step& s : steps) {
        const bool moved = s.older ? t.HistoryPreviousPage() : t.HistoryNextPage();
        EXPECT_EQ(moved, s.moved) << s.bottom;
        EXPECT_EQ(Line(t, 4), s.bottom);
    }
    // The steps ended on the newest page again, so two steps back reach the oldest, with L1 on
    // top.
    t.HistoryPreviousPage();
    t.HistoryPreviousPage();
    EXPECT_EQ(Line(t, 1), "L1");
}

// L1 .. L12 in a history of 12 lines: back 1 is L12, back 12 is L1.
TEST(TerminalHistory, FindLooksLineByLineOlderOrNewer) {
    ModelOnly t({2, 6}, {2, 6}, 20);
    EXPECT_EQ(t.FindInHistory("L", 0, true).back, 0u) << "an empty history holds nothing";
    t.Numbered(14);
    ASSERT_EQ(t.HistoryLines(), 12u);
    // The search begins one line beyond from, so passing the last match on continues the search,
    // and 0 starts at the newest line. A back of 0 means that nothing was found.
    struct Case {
        const char* text;
        unsigned from;
        bool older;
        unsigned back, column;
    } cases[] = {
        {"L1", 0, true, 1, 0},     // L12, the newest, starts with L1
        {"L1", 1, true, 2, 0},     // then L11
        {"L1", 2, true, 3, 0},     // then L10
        {"L1", 3, true, 12, 0},    // then L1 itself
        {"L1", 12, true, 0, 0},    // nothing older than the oldest
        {"1", 12, false, 3, 1},    // newer than L1: L10, its 1 at column 1
        {"2", 1, false, 0, 0},     // nothing newer than the newest
        {"9", 0, true, 4, 1},      // L9
        {"", 0, true, 0, 0},       // an empty text finds nothing
        {"L1234567", 0, true, 0, 0},  // longer than a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        Terminal::HistoryMatch m = t.FindInHistory(c.text, c.from, c.older);
        EXPECT_EQ(m.back, c.back);
        // Without a match only back has a meaning, so the column isn't compared.
        if (c.back) {
            EXPECT_EQ(m.column, c.column);
        }
    }
}

TEST(TerminalHistory, ShortAndEmptyHistory) {
    ModelOnly t({4, 6}, {4, 6}, 3);
    EXPECT_FALSE(t.EnterHistory());
    t.Numbered(9);  // L1 .. L5 scrolled off; the ring keeps L3 .. L5
    ASSERT_EQ(t.HistoryLines(), 3u);
    t.SetScrollBackColours(14, 1);
    ASSERT_TRUE(t.EnterHistory());
    // Three lines don't fill four rows: they sit at the bottom with a blank line on top. The whole
    // history is already in view, so paging fails in both directions.
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"", "L3", "L4", "L5"}));
    // Row 3 is the blank top line, so the filler takes these colours too: 1 as background and 14
    // as foreground make 0x1E.
    EXPECT_EQ(t.CellAt(3, 0).attribute, 0x1E) << "history pages use the scroll-back colours";
    EXPECT_FALSE(t.HistoryPreviousPage());
    EXPECT_FALSE(t.HistoryNextPage());
}

// A terminal built without a data pipe still has its message pipe and screen mutex, and it can be
// stopped though no write thread was started.
TEST(TerminalHost, SendingWithoutADataPipeDoesNothing) {
    ModelOnly t({1, 1}, {1, 1}, 0);
    t.SendToHost(const_cast<char*>("abc"), 0);
    t.SendByteToHost('x');
    EXPECT_EQ(t.DataPipe(), nullptr);
    EXPECT_NE(t.MessagePipe(), nullptr);
    EXPECT_NE(t.ScreenMutex(), nullptr);
    t.Stop();
    EXPECT_EQ(t.Running(), 0);
}

}  // namespace
