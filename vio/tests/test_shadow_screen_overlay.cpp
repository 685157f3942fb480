// Overlays over the shadow screen: what the user sees while one is up, that
// the program's writes under it land in the screen's cells and show as soon
// as it goes, and where it sits as the user's terminal changes size.
#include <gtest/gtest.h>

#include <string>

#include "vio/cell_canvas.h"
#include "vio/shadow_screen.h"

namespace {

// The characters the user's terminal shows on one of its rows.
std::string ShownRow(ShadowScreen& screen, unsigned row, unsigned columns) {
    std::string text;
    for (unsigned c = 0; c < columns; ++c) text += screen.Visible(row, c).character;
    return text;
}

// Goes through Write one cell at a time, as a program's own output would, so the text lands in the
// screen's cells whether or not an overlay covers them.
void WriteText(ShadowScreen& screen, unsigned row, unsigned column, const std::string& text) {
    for (unsigned i = 0; i < text.size(); ++i) {
        VIOCELL cell{text[i], 0x07};
        screen.Write(&cell, 1, row, column + i);
    }
}

// Paints every cell with the same character, so a test can tell from the shown row exactly which
// cells the overlay covers.
VIOOVERLAY Block(unsigned rows, unsigned columns, char character, VioPlace place = VioPlace::Centre) {
    CellCanvas canvas(rows, columns, 0x1F);
    for (unsigned r = 0; r < rows; ++r) canvas.Repeat(r, 0, columns, character, 0x1F);
    return canvas.Overlay(place);
}

TEST(ShadowScreenOverlay, CoversTheScreenAndGivesBackWhatWasWrittenUnderIt) {
    ShadowScreen screen(25, 80, false);
    WriteText(screen, 12, 0, std::string(80, 'a'));
    // Centring puts the block on rows 11 to 13, since (25 - 3) / 2 is 11, and on columns 35 to 44,
    // since (80 - 10) / 2 is 35. Row 12 is its middle row.
    screen.ShowOverlay(0, Block(3, 10, '#'));
    EXPECT_EQ(ShownRow(screen, 12, 80), std::string(35, 'a') + std::string(10, '#') + std::string(35, 'a'));
    // The 25 characters fill columns 30 to 54, so they start left of the block, run under it and
    // come out on its right.
    WriteText(screen, 12, 30, "written under the overlay");
    EXPECT_EQ(ShownRow(screen, 12, 80).substr(35, 10), std::string(10, '#')) << "the overlay stays on top";
    EXPECT_EQ(ShownRow(screen, 12, 80).substr(30, 5), "writt") << "uncovered cells show at once";

    screen.HideOverlay(0);
    std::string expected = std::string(30, 'a') + "written under the overlay";
    expected += std::string(80 - expected.size(), 'a');
    EXPECT_EQ(ShownRow(screen, 12, 80), expected);
    VIOCELL cell{};
    // Column 36 was under the block. It is offset 6 in the text written from column 30, which is
    // the 'n' of "written".
    screen.Read(&cell, 1, 12, 36);
    EXPECT_EQ(cell.character, 'n') << "the screen's cells were never the overlay's";
}

TEST(ShadowScreenOverlay, AHigherLayerCoversALowerOneAndEachGoesAlone) {
    ShadowScreen screen(25, 80, false);
    screen.ShowOverlay(0, Block(5, 20, 'L'));
    screen.ShowOverlay(1, Block(1, 4, 'H'));
    // The lower block spans columns 30 to 49 and the upper one columns 38 to 41 of the same row,
    // which leaves eight cells of the lower one on each side.
    EXPECT_EQ(ShownRow(screen, 12, 80).substr(30, 20), std::string(8, 'L') + "HHHH" + std::string(8, 'L'));
    screen.HideOverlay(0);
    EXPECT_EQ(ShownRow(screen, 12, 80).substr(30, 20), std::string(8, ' ') + "HHHH" + std::string(8, ' '));
    screen.HideOverlay(1);
    EXPECT_EQ(ShownRow(screen, 12, 80), std::string(80, ' '));
    // Layers count from 0, so VIO_OVERLAY_LAYERS is the first number out of range.
    screen.ShowOverlay(VIO_OVERLAY_LAYERS, Block(1, 4, 'X'));
    EXPECT_EQ(ShownRow(screen, 12, 80), std::string(80, ' ')) << "no such layer";
}

TEST(ShadowScreenOverlay, StaysCentredOnTheUsersTerminalAsItResizes) {
    ShadowScreen screen(25, 80, false);
    screen.ShowOverlay(0, Block(1, 10, '#'));
    EXPECT_EQ(ShownRow(screen, 12, 80).find('#'), 35u);
    screen.Resize(11, 40);
    // The place is worked out again from the new size: row (11 - 1) / 2 = 5 and column (40 - 10) /
    // 2 = 15.
    EXPECT_EQ(ShownRow(screen, 5, 40), std::string(15, ' ') + std::string(10, '#') + std::string(15, ' '));
    screen.Resize(11, 6);
    EXPECT_EQ(ShownRow(screen, 5, 6), "######") << "cut to the terminal";
}

TEST(ShadowScreenOverlay, ABottomLineOverlaySpansTheLineOverTheHint) {
    ShadowScreen screen(25, 80, false);
    screen.ShowHint("a hint");
    // The canvas is one cell wider than the seven-character text. The overlay's last cell is
    // therefore a blank in 0x70, and its attribute is the one that fills the row out to column 79.
    CellCanvas prompt(1, 8, 0x70);
    prompt.Text(0, 0, std::string_view("Name: x"), 0x70);
    screen.ShowOverlay(1, prompt.Overlay(VioPlace::BottomLine));
    EXPECT_EQ(ShownRow(screen, 24, 80), "Name: x" + std::string(73, ' '));
    EXPECT_EQ(screen.Visible(24, 79).attribute, 0x70) << "the rest of the line in the prompt's colours";
    screen.Resize(10, 80);
    EXPECT_EQ(ShownRow(screen, 9, 80).substr(0, 7), "Name: x") << "on the new bottom line";
}

}  // namespace
