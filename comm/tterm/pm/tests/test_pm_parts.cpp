// The windowed terminal's parts that need no terminal: the command-line
// passes, the key translation, the box-drawing glyphs and the frame's jump
// limit.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <ostream>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "testsupport/param_name.h"
#include "tterm/pm/block_glyphs.h"
#include "testsupport/files.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"
#include "tterm/pm/display_frame.h"
#include "tterm/pm/error_file.h"
#include "tterm/pm/keystroke.h"
#include "tterm/pm/pm_options.h"
#include "charset/scan_codes.h"

namespace {

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    ScreenSize physical, virtualSize;
    int jumpLimit;  // starting from 0
};

// gtest finds this by argument lookup and prints the command line in a failure message instead of
// the struct's raw bytes.
void PrintTo(const OptionCase& c, std::ostream* out) {
    for (const char* a : c.args) *out << a << ' ';
}

class PMOptions : public ::testing::TestWithParam<OptionCase> {};

// Both passes read the same argv, so each has to step over the other's options without taking
// their values for its own.
TEST_P(PMOptions, SizesAreClampedAndTheJumpLimitFollowsBothPasses) {
    const OptionCase& c = GetParam();
    // The first slot holds the program name, as in a real main; the options of the case follow it.
    std::vector<const char*> argv = {"pmvtterm"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const PMSizes sizes = ReadSizeOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(sizes.physical.row, c.physical.row);
    EXPECT_EQ(sizes.physical.column, c.physical.column);
    EXPECT_EQ(sizes.virtualSize.row, c.virtualSize.row);
    EXPECT_EQ(sizes.virtualSize.column, c.virtualSize.column);
    // The last argument is the limit in force before the pass, so a case that names no valid jump
    // option expects that 0 back.
    EXPECT_EQ(ReadJumpOptions(static_cast<int>(argv.size()), argv.data(), 0), c.jumpLimit);
}

// An option that is not given leaves 24 x 80 alone; one that is given ends up between 10 and 400.
// So -PR 5 becomes 10 and -PC 1000 becomes 400, a word that is no number counts as below the
// range, and a number too large for an integer as above it. -nojump gives -1 on either side of
// -jlim 7, so the order of the two must not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PMOptions,
    ::testing::Values(
        OptionCase{"None", {}, {24, 80}, {24, 80}, 0},
        OptionCase{"PhysicalSizeClampedIntoRange", {"-PR", "5", "-PC", "1000"}, {10, 400}, {24, 80}, 0},
        OptionCase{"VirtualRows", {"-VR", "50"}, {24, 80}, {50, 80}, 0},
        OptionCase{
            "NegativeColumnsTakeTheLeast", {"-VC", "132", "-PR", "30", "-PC", "-7"}, {30, 10}, {24, 132}, 0},
        OptionCase{"NotANumberTakesTheLeast", {"-PR", "abc"}, {10, 80}, {24, 80}, 0},
        OptionCase{"HugeNumberTakesTheMost", {"-PR", "99999999999999999999"}, {400, 80}, {24, 80}, 0},
        OptionCase{"MissingValueIsIgnored", {"-VR"}, {24, 80}, {24, 80}, 0},
        OptionCase{"SizeOptionsAreCaseSensitive", {"-vr", "50", "-Pr", "30"}, {24, 80}, {24, 80}, 0},
        OptionCase{"StrayWordsAreIgnored", {"stray", "-PR", "40", "-x"}, {40, 80}, {24, 80}, 0},
        OptionCase{"NoJumpBeforeJumpLimit", {"-nojump", "-jlim", "7"}, {24, 80}, {24, 80}, -1},
        OptionCase{"NoJumpAfterJumpLimit", {"-jlim", "7", "-nojump"}, {24, 80}, {24, 80}, -1},
        OptionCase{"JumpLimit", {"-jlim", "7"}, {24, 80}, {24, 80}, 7},
        OptionCase{"JumpLimitWithoutValue", {"-jlim"}, {24, 80}, {24, 80}, 0},
        OptionCase{"JumpOptionsAreCaseSensitive", {"-NOJUMP", "-JLIM", "3"}, {24, 80}, {24, 80}, 0}),
    testsupport::ParamName());

// --- keys ---

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    // The native code of the key as X numbers it, 8 above the PC scan code; 0 stands for an event
    // that carries none.
    std::uint32_t native;
    // Expected results: the code page 437 character, 0 for a key without one, and the scan code.
    unsigned char character, scan;
    bool asciiValid;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class PMKeystrokes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PMKeystrokes, KeysReachTheKeyProgramAsTheTextModeKeyboardReportsThem) {
    const KeyCase& c = GetParam();
    const Keystroke k = KeystrokeFromQt(c.key, c.modifiers, QString::fromUtf8(c.text), c.native);
    // The other fields are compared only for a valid keystroke, so an invalid one ends the case
    // here.
    ASSERT_TRUE(k.valid);
    EXPECT_EQ(k.character, c.character);
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_EQ(k.flags.AsciiValid, c.asciiValid ? 1 : 0);
    // The expected Ctrl and Alt flags come from the modifiers passed in, so every case also checks
    // that neither flag is set without its key.
    EXPECT_EQ(k.flags.Cntrl, (c.modifiers & Qt::ControlModifier) ? 1 : 0);
    EXPECT_EQ(k.flags.Alt, (c.modifiers & Qt::AltModifier) ? 1 : 0);
}

constexpr std::uint32_t kKeycodeA = 38;  // X keycode of the A key: scan code 0x1E + 8

// Keys with a character take their scan code from the native code: Ctrl+C has 54, and 54 - 8 =
// 0x2E. Without a native code the scan is 0 but the character still counts. Cursor and function
// keys give character 0, and their scan code depends on the modifier, as with Ctrl+Left. Keypad
// Enter is special: 104 - 8 would be 0x60, yet 0xE0 is expected. The two UTF-8 bytes of e acute
// become the single byte 0x82.
INSTANTIATE_TEST_SUITE_P(
    Cases, PMKeystrokes,
    ::testing::Values(
        KeyCase{"a", Qt::Key_A, Qt::NoModifier, "a", kKeycodeA, 'a', scan::A, true},
        KeyCase{"A without a keycode", Qt::Key_A, Qt::ShiftModifier, "A", 0, 'A', 0, true},
        KeyCase{"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", 54, 3, 0x2E, true},
        KeyCase{"e acute", Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", 0, 0x82, 0, true},
        KeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, "\r", 36, 0x0D, scan::Enter, true},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\x08", 22, 0x08, scan::Backspace, true},
        KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, "", 111, 0, scan::Up, false},
        KeyCase{"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, "", 113, 0, scan::CtrlLeft, false},
        KeyCase{"Alt+PgDn", Qt::Key_PageDown, Qt::AltModifier, "", 117, 0, scan::AltPgDn, false},
        KeyCase{"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, "", 67, 0, scan::ShiftF1, false},
        KeyCase{"F12", Qt::Key_F12, Qt::NoModifier, "", 96, 0, scan::F12, false},
        KeyCase{"keypad 7", Qt::Key_7, Qt::KeypadModifier, "7", 79, '7', 0x47, true},
        KeyCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 104, 0x0D, 0xE0, true}),
    testsupport::ParamName());

// Pressing Shift or Ctrl arrives as a key event of its own; it must be marked invalid, although it
// has a native code and a modifier.
TEST(PMKeystroke, AModifierAloneIsNoKeystroke) {
    EXPECT_FALSE(KeystrokeFromQt(Qt::Key_Shift, Qt::ShiftModifier, "", 50).valid);
    EXPECT_FALSE(KeystrokeFromQt(Qt::Key_Control, Qt::ControlModifier, "", 37).valid);
}

// --- box drawing ---

// The strokes of a box-drawing character reach exactly the cell edges its
// arms point to, so neighbouring cells join up.
TEST(PMBlockGlyphs, BoxArmsReachExactlyTheirEdges) {
    // The cell starts at the origin and the image has its size, so cell and image coordinates are
    // the same.
    const QRect cell(0, 0, 9, 18);
    struct Arms {
        unsigned char c;
        bool up, down, left, right;
    };
    // The flags stand for up, down, left and right. 0xDA with 0, 1, 0, 1 must therefore light the
    // bottom row and the right column and leave the top row and the left column dark.
    const Arms cases[] = {{0xB3, 1, 1, 0, 0}, {0xC4, 0, 0, 1, 1}, {0xDA, 0, 1, 0, 1}, {0xD9, 1, 0, 1, 0},
                          {0xC5, 1, 1, 1, 1}, {0xBA, 1, 1, 0, 0}, {0xCD, 0, 0, 1, 1}, {0xC9, 0, 1, 0, 1},
                          {0xBC, 1, 0, 1, 0}, {0xCE, 1, 1, 1, 1}, {0xD1, 0, 1, 1, 1}, {0xB6, 1, 1, 1, 0}};
    for (const Arms& a : cases) {
        // Each character gets a new black image, so no stroke of the one before can light an edge.
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            // The code is printed as an int, since an unsigned char would come out as a raw
            // character.
            ASSERT_TRUE(DrawBlockGlyph(painter, cell, a.c, Qt::white)) << int(a.c);
        }
        // One pixel of exactly the pen's white is enough to light a row; a shade between black and
        // white does not count.
        auto litRow = [&](int y) {
            for (int x = 0; x < cell.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white)) return true;
            return false;
        };
        auto litColumn = [&](int x) {
            for (int y = 0; y < cell.height(); ++y)
                if (image.pixelColor(x, y) == QColor(Qt::white)) return true;
            return false;
        };
        // An edge is compared both ways: a missing arm fails, and so does a stroke that reaches an
        // edge it has no arm for.
        EXPECT_EQ(litRow(0), a.up) << std::hex << int(a.c);
        EXPECT_EQ(litRow(cell.height() - 1), a.down) << std::hex << int(a.c);
        EXPECT_EQ(litColumn(0), a.left) << std::hex << int(a.c);
        EXPECT_EQ(litColumn(cell.width() - 1), a.right) << std::hex << int(a.c);
    }
}

TEST(PMBlockGlyphs, BlocksFillTheirPartOfTheCellAndLettersAreLeftToTheFont) {
    const QRect cell(0, 0, 8, 16);
    QImage image(cell.size(), QImage::Format_RGB32);
    // Wipes the image, draws one character and hands back whether it was drawn. The painter is
    // gone when the lambda returns, so the caller can read pixels at once.
    auto paint = [&](unsigned char c) {
        image.fill(Qt::black);
        QPainter painter(&image);
        return DrawBlockGlyph(painter, cell, c, Qt::white);
    };
    ASSERT_TRUE(paint(0xDC));  // lower half
    // In a cell 16 high the lower half starts at y = 8: 3 lies above it and 12 inside it.
    EXPECT_EQ(image.pixelColor(4, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(4, 12), QColor(Qt::white));
    ASSERT_TRUE(paint(0xDB));
    // Two opposite corners show that the full block leaves no margin.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 15), QColor(Qt::white));
    ASSERT_TRUE(paint(0xB1));  // every other dot
    EXPECT_NE(image.pixelColor(0, 0), image.pixelColor(1, 0));
    // A false result tells the caller to draw the character from the font.
    EXPECT_FALSE(paint('A'));
}

// --- the frame's jump limit ---

// The limit counts the lines scrolled since the last repaint: 0 never
// stops, a negative limit stops after every line, n after n lines; a
// repaint starts the count again and is told to the painted notice, and a
// run of changes asks for one repaint.
TEST(PMDisplayFrame, TheJumpLimitCountsScrolledLinesUntilTheNextRepaint) {
    struct Case {
        int limit;
        unsigned reachedAfter;  // 0: never
    };
    // A new frame for each limit starts the count from 0. Limits -1 and 1 both expect a stop from
    // the first line on.
    for (const Case c : {Case{0, 0}, Case{-1, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.limit);
        DisplayFrame frame;
        int requests = 0, painted = 0;
        // Both callbacks only count, so the test decides itself when the repaint happens, by
        // calling Take.
        frame.SetRepaintRequest([&] { ++requests; });
        frame.SetPaintedNotice([&] { ++painted; });
        frame.Resize(24, 80);
        const Character cell{'x', 7};
        for (unsigned line = 1; line <= 5; ++line) {
            // Each round writes the next column of row 0 and then reports one scrolled line. With
            // limit 3 the answers are no, no, yes, yes, yes: once reached, the limit stays reached
            // until the repaint.
            frame.SetCells(0, line, &cell, 1);
            frame.Scrolled(1);
            EXPECT_EQ(frame.JumpLimitReached(c.limit), c.reachedAfter != 0 && line >= c.reachedAfter) << line;
        }
        // The resize, five writes and five scrolls together lead to one request.
        EXPECT_EQ(requests, 1) << "one request stands for every change until the repaint";
        FrameCells shown;
        // Take is the repaint as the frame sees it: it hands over the cells, gives the painted
        // notice, restarts the line count and lets the next change ask again.
        frame.Take(shown);
        EXPECT_EQ(painted, 1);
        // Scrolled does not move cells; the last x is still in row 0, column 5, where it was
        // written.
        EXPECT_EQ(shown.At(0, 5).character, 'x');
        EXPECT_FALSE(frame.JumpLimitReached(c.limit)) << "the repaint starts the count again";
        // A moved cursor counts as a change too, and the first one after a repaint brings the
        // second request.
        frame.SetCursor(1, 1, true);
        EXPECT_EQ(requests, 2);
    }
}

// --- the error file ---

// Standard error goes to the error file in the user's state directory,
// appended; a name that is a link is not followed and standard error stays
// where it was.
TEST(PMErrorFile, StandardErrorIsAppendedToARegularFileAndNeverThroughALink) {
    testsupport::TempDir home("termpm-errors");
    testsupport::ScopedEnvironment state{{"XDG_STATE_HOME", home.path().string()}};
    const std::filesystem::path dir = home / "kaltrix";
    // Made here because the test puts its own files there before the first redirection.
    std::filesystem::create_directory(dir);
    // A copy of the real standard error, so that it can be put back after the redirection.
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    testsupport::WriteFile(dir / "victim", "keep");
    std::filesystem::create_symlink(dir / "victim", dir / "linked.Err");
    EXPECT_FALSE(RedirectStandardErrorTo("linked.Err"));
    // Text from before shows the difference between appending and starting the file anew.
    testsupport::WriteFile(dir / "old.Err", "earlier run\n");
    // The result is kept and checked later, since standard error has to be put back first.
    const bool moved = RedirectStandardErrorTo("old.Err");
    // Writes the 9 bytes straight to the descriptor, past any stream buffer, so they are in the
    // file when it is read.
    if (moved) (void)!write(STDERR_FILENO, "this run\n", 9);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_TRUE(moved);
    EXPECT_EQ(testsupport::ReadFile(dir / "old.Err"), "earlier run\nthis run\n");
    // Neither the refused call nor the later write may have touched the file behind the link.
    EXPECT_EQ(testsupport::ReadFile(dir / "victim"), "keep");
}

}  // namespace
