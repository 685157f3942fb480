// A user's terminal smaller than the screen: which part of the screen it
// shows as the cursor moves, as the user moves the view, and as it resizes.
#include <gtest/gtest.h>

#include <utility>

#include "vio/shadow_screen.h"

namespace {

using Origin = std::pair<unsigned, unsigned>;

// The screen cell shown at the top-left of the user's terminal.
Origin ViewOrigin(ShadowScreen& screen) {
    unsigned short row = 0, column = 0;
    screen.ViewToScreen(&row, &column);
    return {row, column};
}

TEST(ShadowScreenView, FollowsTheCursorAndMovesByHandWithinTheScreen) {
    ShadowScreen screen(20, 60, false);  // holds 25 x 80
    EXPECT_EQ(ViewOrigin(screen), Origin(0, 0));
    screen.SetCursor(23, 3);
    EXPECT_EQ(ViewOrigin(screen), Origin(4, 0)) << "the cursor's row is the bottom one";
    screen.SetCursor(23, 70);
    EXPECT_EQ(ViewOrigin(screen), Origin(4, 11)) << "the cursor's column is the last one";
    screen.SetCursor(2, 5);
    EXPECT_EQ(ViewOrigin(screen), Origin(2, 5));

    EXPECT_TRUE(screen.MoveView(-1, 0));
    EXPECT_EQ(ViewOrigin(screen), Origin(1, 5));
    EXPECT_TRUE(screen.MoveView(-100, -100));
    EXPECT_EQ(ViewOrigin(screen), Origin(0, 0));
    EXPECT_FALSE(screen.MoveView(-1, 0)) << "already at the top";
    EXPECT_TRUE(screen.MoveView(100, 100));
    EXPECT_EQ(ViewOrigin(screen), Origin(5, 20)) << "stops at the screen's far edges";
    screen.SetCursor(24, 79);
    EXPECT_EQ(ViewOrigin(screen), Origin(5, 20)) << "a cursor in view leaves the view alone";
}

TEST(ShadowScreenView, AWindowAsLargeAsTheScreenShowsAllOfIt) {
    ShadowScreen screen(20, 60, false);
    screen.SetCursor(24, 79);
    ASSERT_EQ(ViewOrigin(screen), Origin(5, 20));
    screen.Resize(25, 80);
    EXPECT_EQ(ViewOrigin(screen), Origin(0, 0));
    EXPECT_FALSE(screen.MoveView(1, 1));
    screen.Resize(10, 40);
    EXPECT_EQ(ViewOrigin(screen), Origin(15, 40)) << "a shrinking window keeps the cursor in view";
}

// A 24-row program on the screen's 25 rows: after the window shrinks and
// grows back it shows the program's rows again, not the unused last one.
TEST(ShadowScreenView, AWindowThatGrowsBackShowsTheScreenFromItsTop) {
    ShadowScreen screen(24, 80, false);
    screen.SetCursor(23, 0);
    screen.Resize(16, 60);
    EXPECT_EQ(ViewOrigin(screen), Origin(8, 0));
    screen.Resize(24, 80);
    EXPECT_EQ(ViewOrigin(screen), Origin(0, 0));
}

}  // namespace
