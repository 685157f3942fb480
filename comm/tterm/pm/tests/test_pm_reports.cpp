// The windowed terminal's small translators: the selection that follows the
// text, the mouse reports a program asks for, and the window title from OSC.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/param_name.h"
#include "tterm/pm/mouse_report.h"
#include "tterm/pm/text_selection.h"
#include "tterm/pm/window_title.h"

namespace {

// --- the selection ---

// A sweep on a 24 x 80 buffer from row 10 column 5 down to row 9 column 3.
TextSelection Sweep() {
    // Rows count up from the bottom of the screen, so row 10 is above row 9. In reading order this
    // covers row 10 from column 5 to the end and row 9 from column 0 to 3. The text is set by
    // hand, which makes it easy to tell kept from rebuilt.
    TextSelection s;
    s.Select({10, 5}, {9, 3});
    s.SetText("kept");
    return s;
}

TEST(PMTextSelection, ScrollsWithTheWholeScreenIntoTheHistoryAndKeepsItsText) {
    TextSelection s = Sweep();
    // The arguments give the top and bottom row, the left and right column, the number of lines,
    // whether the text moves up, whether it goes into the history, and the width. Row 10 moved up
    // by 20 is row 30, past the top row 23.
    EXPECT_TRUE(s.Scrolled(23, 0, 0, 79, 20, true, true, 80));
    EXPECT_EQ(s.Anchor().row, 30) << "above the buffer, in the history";
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(s.Text(), "kept");
    EXPECT_FALSE(s.TextChanged(23, 0, 0, 79)) << "nothing of it is on the screen any more";
}

TEST(PMTextSelection, EndsWhenTheTextUnderItChangesOrAScrollTearsOrLosesIt) {
    struct Case {
        const char* what;
        bool ends;
        std::function<void(TextSelection&)> change;
    };
    // A region scroll of rows 15 to 5 by 2 takes rows 10 and 9 to 12 and 11, still inside. In rows
    // 12 to 5, a scroll by 3 takes row 10 to 13, past the top, so the selection ends. A region of
    // rows 9 to 0 moves only one of the two selected rows and tears it. Scrolling down by 10 takes
    // row 9 to -1, below the screen.
    const Case cases[] = {
        {"a write into it", true, [](TextSelection& s) { s.TextChanged(10, 10, 7, 7); }},
        {"a write on its first row before it", false, [](TextSelection& s) { s.TextChanged(10, 10, 0, 4); }},
        {"a write on its last row after it", false, [](TextSelection& s) { s.TextChanged(9, 9, 4, 79); }},
        {"a write below it", false, [](TextSelection& s) { s.TextChanged(8, 0, 0, 79); }},
        {"a clear", true, [](TextSelection& s) { s.TextChanged(23, 0, 0, 79); }},
        {"a region scroll that holds it", false,
         [](TextSelection& s) { s.Scrolled(15, 5, 0, 79, 2, true, false, 80); }},
        {"a region scroll that pushes it out", true,
         [](TextSelection& s) { s.Scrolled(12, 5, 0, 79, 3, true, false, 80); }},
        {"a region scroll through half of it", true,
         [](TextSelection& s) { s.Scrolled(9, 0, 0, 79, 1, true, false, 80); }},
        {"a scroll down out of the bottom", true,
         [](TextSelection& s) { s.Scrolled(23, 0, 0, 79, 10, false, false, 80); }},
        {"a region scroll beside it", false,
         [](TextSelection& s) { s.Scrolled(5, 0, 0, 79, 1, true, false, 80); }},
        {"a region scroll of columns beside a block", false,
         [](TextSelection& s) {
             // Has to be a block here: as a sweep, row 10 would reach column 79 and the scroll of
             // columns 40 to 79 would tear it.
             s.SetBlock(true);
             s.Scrolled(23, 0, 40, 79, 1, true, false, 80);
         }},
    };
    for (const Case& c : cases) {
        // Each case changes a new selection, so one that ended cannot affect the next.
        TextSelection s = Sweep();
        c.change(s);
        EXPECT_EQ(!s.Active(), c.ends) << c.what;
        if (!s.Active()) {
            // A selection that has ended must not leave its old text behind to be copied.
            EXPECT_TRUE(s.Text().isEmpty()) << c.what;
        }
    }
}

TEST(PMTextSelection, ASweepRunsInReadingOrderAndABlockKeepsItsColumns) {
    TextSelection s = Sweep();
    EXPECT_TRUE(s.Contains(10, 79, 80));
    EXPECT_FALSE(s.Contains(10, 4, 80));
    EXPECT_TRUE(s.Contains(9, 0, 80));
    EXPECT_FALSE(s.Contains(9, 4, 80));
    // The corners stay the same and only their meaning changes: both rows now cover columns 3 to
    // 5. That drops row 10, column 79 and takes in row 9, column 4.
    s.SetBlock(true);
    EXPECT_FALSE(s.Contains(10, 79, 80));
    EXPECT_TRUE(s.Contains(9, 4, 80));
    // The same write would end the sweep, which holds row 10 up to the last column.
    EXPECT_FALSE(s.TextChanged(10, 9, 6, 79)) << "a block of columns 3-5";
}

// --- mouse reports ---

struct MouseCase {
    const char* name;
    // The modes the program sets, in this order, before the event.
    std::vector<int> modes;
    // The button the event is about; None for a move, whose pressed button is in held.
    MouseReport::Button button;
    MouseReport::Action action;
    unsigned column, row;
    MouseReport::Modifiers modifiers;
    MouseReport::Button held;
    // The exact bytes expected; empty means that nothing is sent.
    std::string bytes;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }

class PMMouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(PMMouseReports, AreSentAsXtermSendsThem) {
    const MouseCase& c = GetParam();
    MouseReport report;
    // True means the number is a mouse mode the reporter knows.
    for (int mode : c.modes) EXPECT_TRUE(report.SetMode(mode, true));
    EXPECT_EQ(report.Report(c.button, c.action, c.column, c.row, c.modifiers, c.held), c.bytes);
}

using B = MouseReport::Button;
using A = MouseReport::Action;
constexpr MouseReport::Modifiers kNone{};

// The byte form sends button, column and row, each plus 32. A normal release at 10, 5 has button
// code 3 and gives 35, 42, 37, which is #*%. Ctrl adds 16: the middle button gives 1 + 16 + 32 =
// 49, the character 1. A move adds 32, so a left drag gives 64, an @. Column 224 would need 256,
// which no byte holds. The SGR form writes decimal numbers, has no such limit, and marks a release
// by a small m.
INSTANTIATE_TEST_SUITE_P(
    Cases, PMMouseReports,
    ::testing::Values(
        MouseCase{"not asked", {}, B::Left, A::Press, 1, 1, kNone, B::None, ""},
        MouseCase{"X10 press", {9}, B::Left, A::Press, 1, 1, kNone, B::None, "\x1b[M !!"},
        MouseCase{"X10 sends no release", {9}, B::Left, A::Release, 1, 1, kNone, B::None, ""},
        MouseCase{"X10 sends no modifiers", {9}, B::Right, A::Press, 3, 2, {false, false, true}, B::None,
                  "\x1b[M\"#\""},
        MouseCase{"normal release", {1000}, B::Left, A::Release, 10, 5, kNone, B::None, "\x1b[M#*%"},
        MouseCase{"normal with Ctrl", {1000}, B::Middle, A::Press, 1, 1, {false, false, true}, B::None,
                  "\x1b[M1!!"},
        MouseCase{"normal sends no drag", {1000}, B::None, A::Move, 4, 4, kNone, B::Left, ""},
        MouseCase{"button-event drag", {1002}, B::None, A::Move, 4, 4, kNone, B::Left, "\x1b[M@$$"},
        MouseCase{"button-event sends no bare move", {1002}, B::None, A::Move, 4, 4, kNone, B::None, ""},
        MouseCase{"any-event bare move", {1003}, B::None, A::Move, 4, 4, kNone, B::None, "\x1b[MC$$"},
        MouseCase{"wheel up", {1000}, B::WheelUp, A::Press, 2, 2, kNone, B::None, "\x1b[M`\"\""},
        MouseCase{"SGR press", {1000, 1006}, B::Left, A::Press, 300, 100, kNone, B::None, "\x1b[<0;300;100M"},
        MouseCase{"SGR release keeps the button", {1000, 1006}, B::Right, A::Release, 7, 8, kNone, B::None,
                  "\x1b[<2;7;8m"},
        MouseCase{"byte form past column 223 sends nothing", {1000}, B::Left, A::Press, 224, 1, kNone,
                  B::None, ""}),
    testsupport::ParamName());

TEST(PMMouseReport, ResettingTheModeInForceStopsTheReportsAndOtherModesAreNotMouseModes) {
    MouseReport report;
    EXPECT_FALSE(report.SetMode(25, true));
    report.SetMode(1002, true);
    // Resetting a mode other than the one in force must leave the reports on.
    report.SetMode(1000, false);
    EXPECT_TRUE(report.Wanted()) << "1000 was not the mode in force";
    report.SetMode(1002, false);
    EXPECT_FALSE(report.Wanted());
}

// --- titles ---

TEST(PMWindowTitle, ComesFromOsc0And2BoundedAndWithoutControlCharacters) {
    struct Case {
        std::string osc;
        // No value means the sequence sets no title; an empty string is a title too, and clears
        // the one shown.
        std::optional<QString> title;
    };
    // A lone byte 0x82 is not valid UTF-8, so that text is read by the code page instead. The
    // literal with 0x7f is split in two because the c after it would be taken as another hex
    // digit. A number without a semicolon sets nothing, and 300 characters are cut to
    // MaxTitleLength.
    const Case cases[] = {
        {"0;hello", QStringLiteral("hello")},
        {"2;caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"2;caf\x82", QStringLiteral("caf\u00e9")},  // not UTF-8: code page 437
        {"2;a\tb\x7f" "c\x1b", QStringLiteral("abc")},
        {"2;", QString()},
        {"1;icon only", std::nullopt},
        {"52;c;Zm9v", std::nullopt},
        {"0", std::nullopt},
        {"2;" + std::string(300, 'x'), QString(MaxTitleLength, QLatin1Char('x'))},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleFromOsc(c.osc), c.title) << c.osc;
}

}  // namespace
