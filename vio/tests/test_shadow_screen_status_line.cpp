// The status line on the user's terminal's bottom row: the view of the screen
// gives it the row and takes it back, and the hint and bottom-line overlays
// go over it instead of over the screen's last row.
#include <gtest/gtest.h>

#include <string>

#include "vio/cell_canvas.h"
#include "vio/shadow_screen.h"

namespace {

std::string ShownRow(ShadowScreen& screen, unsigned row) {
    std::string text;
    for (unsigned c = 0; c < 80; ++c) text += screen.Visible(row, c).character;
    return text;
}

// The text must be at most 80 characters long: the subtraction is unsigned, so a longer one would
// wrap to a huge count and the string constructor would throw.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The row counts in the screen's cells, while ShownRow counts the terminal's rows. The two differ
// once the view has moved down.
void WriteRow(ShadowScreen& screen, unsigned row, char character) {
    const VIOCELL cell{character, 0x07};
    screen.Fill(cell, 80, row, 0);
}

unsigned ViewRows(ShadowScreen& screen) {
    unsigned rows = 0, columns = 0;
    screen.Size(&rows, &columns);
    return rows;
}

TEST(ShadowScreenStatusLine, TakesTheBottomRowAndGivesItBack) {
    ShadowScreen screen(25, 80, false);
    // Different letters on the last two rows show which screen row ends up just above the status
    // line.
    WriteRow(screen, 23, 'a');
    WriteRow(screen, 24, 'b');
    const std::string status = " Online 00:00:01";
    screen.SetStatusLine(&status);
    EXPECT_EQ(ViewRows(screen), 24u) << "the program is told one row less";
    EXPECT_EQ(ShownRow(screen, 24), Padded(status));
    EXPECT_EQ(ShownRow(screen, 23), std::string(80, 'a'));
    // With 24 rows in view, the view has to start at screen row 1 to reach row 24, which then
    // shows on terminal row 23.
    screen.SetCursor(24, 0);
    EXPECT_EQ(ShownRow(screen, 23), std::string(80, 'b')) << "the view follows the cursor above the line";

    screen.ShowHint("a hint");
    EXPECT_EQ(ShownRow(screen, 24), Padded("a hint"));
    // A change of the hint's own line would take the hint away. Screen row 24 now shows one row
    // higher, so this write must leave the hint up.
    WriteRow(screen, 24, 'c');
    EXPECT_EQ(ShownRow(screen, 24), Padded("a hint")) << "the hint covers no cells of the screen";
    EXPECT_EQ(ShownRow(screen, 23), std::string(80, 'c'));
    // The hint has to go before the prompt comes up, or hiding the prompt could uncover the hint
    // instead of the status line checked below.
    screen.ClearHint();
    CellCanvas prompt(1, 8, 0x70);
    prompt.Text(0, 0, std::string_view("Name: x"), 0x70);
    screen.ShowOverlay(1, prompt.Overlay(VioPlace::BottomLine));
    EXPECT_EQ(ShownRow(screen, 24), Padded("Name: x")) << "a prompt goes on the terminal's bottom row";
    screen.HideOverlay(1);
    EXPECT_EQ(ShownRow(screen, 24), Padded(status));

    screen.SetStatusLine(nullptr);
    EXPECT_EQ(ViewRows(screen), 25u);
    EXPECT_EQ(ShownRow(screen, 24), std::string(80, 'c'));
}

TEST(ShadowScreenStatusLine, ATerminalOfOneRowKeepsItForTheScreen) {
    ShadowScreen screen(25, 80, false);
    const std::string status = " Online 00:00:01";
    screen.SetStatusLine(&status);
    // The status line would leave the view no rows at all here, so it gives way while the terminal
    // is this small.
    screen.Resize(1, 80);
    EXPECT_EQ(ViewRows(screen), 1u);
    EXPECT_EQ(ShownRow(screen, 0), std::string(80, ' '));
    // The status text is not set again: it has to survive the time it was not shown.
    screen.Resize(25, 80);
    EXPECT_EQ(ViewRows(screen), 24u);
    EXPECT_EQ(ShownRow(screen, 24), Padded(status));
}

}  // namespace
