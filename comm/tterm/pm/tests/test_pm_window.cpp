// The terminal window offscreen: what the emulation writes shows as cells in
// the PC colours, the mouse selects in sweeps and blocks and copies to the
// desktop clipboard, scroll-back pages through the history, and resizing the
// window resizes the screen within its limits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/scoped_environment.h"
#include "testsupport/temp_dir.h"
#include "tterm/pm/pc_palette.h"
#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "tterm/emulation/ansibbs_term.h"
#include "offscreen_app.h"
#include "window/window.h"

namespace {

// Several passes, because handling one event can post others, such as a repaint after a resize.
void Drain() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The window over the ANSI-BBS emulation, fed directly: no pipes, no threads.
class TestWindow : public PMTerm {
public:
    TestWindow(ScreenSize visibleSize, ScreenSize totalSize, const std::string& profile)
        : PMTerm("testterm", &bar, visibleSize, totalSize, "testterm", nullptr, "ansibbs", profile.c_str(),
                 1),
          emulation(*this, 0) {
        // The colours come before the clear, so that the blank cells get the emulation's normal
        // colours.
        SetNormalColours(emulation.normalForeground, emulation.normalBackground);
        ClearScreen();
        // Rows count up from the bottom, so the top left corner is the highest row, column 0.
        MoveCursor(Total().row - 1, 0);
    }
    const char* GetFrontEndName() override { return "test"; }
    // Hands the bytes to the emulation in the same call, so the cells can be checked right after;
    // only the view needs events to catch up.
    void Feed(const std::string& bytes) {
        emulation.WriteBlock(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<unsigned>(bytes.size()));
    }

private:
    StatusBar* bar;

public:
    ASNIbbsTerm emulation;
};

class PMWindow : public ::testing::Test {
protected:
    void SetUp() override {
        winlib::testing::TestApplication();
        window_ = std::make_unique<TestWindow>(ScreenSize{24, 80}, ScreenSize{24, 80}, Profile());
        // Shown and drained before each test, so that the layout is settled when cell and window
        // sizes are read.
        window_->ShowWindow();
        Drain();
    }
    void TearDown() override {
        // The window goes first and its pending events are then handled, so none are left for the
        // next test.
        window_.reset();
        Drain();
    }
    std::string Profile() const { return (dir_ / "comm.ini").string(); }
    // The text of the window's top row.
    std::string TopRow() const {
        // Row follows the view: during scroll-back the result is the history line shown on top,
        // not the live one.
        const Character* row = window_->Row(window_->Total().row - 1);
        std::string text;
        for (unsigned c = 0; c < window_->Total().column; ++c) text += row[c].character;
        // Trailing blanks are cut. For a blank row the search gives npos, and npos + 1 wraps to 0,
        // which leaves an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    QImage Shot() { return window_->View()->Render(); }
    // The colour in the middle of a cell (row 0 = top of the window).
    QColor CellColour(const QImage& image, unsigned row, unsigned column, int dx = 0, int dy = 0) {
        // dx and dy are offsets from the cell's middle. Minus half the cell size gives its top
        // left pixel, where the background can be read clear of the letter: in a 9 x 18 cell, 4 -
        // 4 and 9 - 9 give 0, 0.
        const QSize cell = window_->View()->CellSize();
        return image.pixelColor(static_cast<int>(column) * cell.width() + cell.width() / 2 + dx,
                                static_cast<int>(row) * cell.height() + cell.height() / 2 + dy);
    }
    QPoint CellPoint(unsigned row, unsigned column) {
        const QSize cell = window_->View()->CellSize();
        // One pixel in from the corner, so the point is inside the cell and in its left part.
        return QPoint(static_cast<int>(column) * cell.width() + 1, static_cast<int>(row) * cell.height() + 1);
    }
    // Sends a press, a move and a release straight to the view, each handled before the next. As
    // with real events, the move names no button of its own but has the left one held, and the
    // release has none held.
    void Drag(QPoint from, QPoint to) {
        QWidget* view = window_->View();
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    std::string Copied() {
        // Cleared first, so that a copy with nothing selected reads as an empty string and not as
        // the text copied before.
        QApplication::clipboard()->clear();
        window_->Command(CopyButtonCommand);
        return QApplication::clipboard()->text().toStdString();
    }

    // Declared before the window, so the directory with the profile outlives it.
    testsupport::TempDir dir_{"termpm-window"};
    std::unique_ptr<TestWindow> window_;
};

TEST_F(PMWindow, TheStreamShowsAsCellsInThePcColours) {
    // A red block, a blue field with yellow text, and a box whose lines meet.
    window_->Feed(
        "\x1b[2;3H\x1b[41m   \x1b[0m\x1b[3;1H\x1b[1;33;44mHI\x1b[0m\x1b[5;1H\xda\xc4\xbf\r\n\xc0\xc4\xd9");
    Drain();
    const QImage image = Shot();
    // The stream counts from 1 and the image from 0: row 2, column 3 is cell 1, 2, and three
    // blanks fill columns 2 to 4. Red is 1 in the escape sequence but 4 in the PC palette.
    for (unsigned column = 2; column < 5; ++column)
        EXPECT_EQ(CellColour(image, 1, column), PcColour(4)) << column;
    // The reset after the blanks must keep the red out of the next cell.
    EXPECT_EQ(CellColour(image, 1, 5), PcColour(0));
    const QSize size = window_->View()->CellSize();
    EXPECT_EQ(CellColour(image, 2, 0, -size.width() / 2, -size.height() / 2), PcColour(1))
        << "blue behind the letters";
    // The top line of the box runs through the middle of its three cells to their edges.
    const QSize cell = window_->View()->CellSize();
    // Row 5 of the stream is the fifth from the top, so its middle lies four and a half cells
    // down.
    const int y = 4 * cell.height() + cell.height() / 2;
    // Runs from just right of the first corner's middle to just left of the last one's, where no
    // pixel may break the line.
    for (int x = cell.width() / 2 + 1; x < 3 * cell.width() - cell.width() / 2 - 1; ++x)
        EXPECT_EQ(image.pixelColor(x, y), PcColour(7)) << x;
    // The model holds what the window shows.
    EXPECT_EQ(window_->CellAt(window_->Total().row - 3, 0).character, 'H');
    // Blue background 1 in the high half and yellow 14 in the low half; bold adds 8 to the plain
    // colour 6.
    EXPECT_EQ(window_->CellAt(window_->Total().row - 3, 0).attribute, 0x1E);
}

TEST_F(PMWindow, MouseSelectionCopiesSweepsAndBlocks) {
    window_->Feed("\x1b[1;1Habcdef\r\nghijkl\r\nmnopqr");
    // From c in the first row to n in the third, in reading order: the end of row 0, all of row 1
    // and the start of row 2. The blanks after the letters are not copied.
    Drag(CellPoint(0, 2), CellPoint(2, 1));
    EXPECT_EQ(Copied(), "cdef\nghijkl\nmn");
    // Changing the style needs no new drag: the same corners, columns 2 and 1, now cut columns 1
    // to 2 out of every row.
    window_->Command(BlockStyleCommand);
    EXPECT_EQ(Copied(), "bc\nhi\nno");
    window_->Command(SelectAllCommand);
    window_->Command(SweepStyleCommand);
    // Two lines of six letters with their line ends make 14 characters; the rest of the screen
    // follows and is not compared.
    EXPECT_EQ(Copied().substr(0, 14), "abcdef\nghijkl\n");
    window_->Command(DeselectAllCommand);
    EXPECT_EQ(Copied(), "");
}

TEST_F(PMWindow, TheSelectionStaysOnItsTextWhileItScrollsAndEndsWhenTheTextChanges) {
    window_->Feed("\x1b[24;1Halpha bravo charlie");
    const unsigned bottom = window_->Visible().row - 1;
    // "alpha " takes columns 0 to 5, so the 13 characters of "bravo charlie" are columns 6 to 18.
    Drag(CellPoint(bottom, 6), CellPoint(bottom, 18));
    EXPECT_EQ(Copied(), "bravo charlie");
    // Two line feeds on the bottom row scroll the screen by two, which puts the text at bottom -
    // 2.
    window_->Feed("\r\none\r\ntwo three four");
    EXPECT_EQ(Copied(), "bravo charlie") << "the text moved up two rows and the selection with it";
    Drain();
    const QImage image = Shot();
    const QSize cell = window_->View()->CellSize();
    // Column 8 is inside the selection, and its top left pixel shows the background, which has the
    // text colour where it is highlighted.
    EXPECT_EQ(CellColour(image, bottom - 2, 8, -cell.width() / 2, -cell.height() / 2), PcColour(7))
        << "the highlight moved with the text";
    // The same column on the row where the selection was made must be back to plain black.
    EXPECT_EQ(CellColour(image, bottom, 8, -cell.width() / 2, -cell.height() / 2), PcColour(0));
    // The text is 21 rows below the top row, so it takes 22 scrolled lines to leave the screen.
    window_->Feed("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(Copied(), "bravo charlie") << "scrolled into the history, the text is still the one chosen";

    window_->Feed("\x1b[24;1Hxyz");
    Drag(CellPoint(bottom, 0), CellPoint(bottom, 2));
    EXPECT_EQ(Copied(), "xyz");
    // Column 2 is the y in the middle of the selected three letters.
    window_->Feed("\x1b[24;2HQ");
    EXPECT_EQ(Copied(), "") << "a change under the selection ends it";
    // Selected again, because the write before ended the selection and the clear needs one to end.
    Drag(CellPoint(bottom, 0), CellPoint(bottom, 2));
    window_->Feed("\x1b[2J");
    EXPECT_EQ(Copied(), "") << "and so does a clear";
}

// At every size the text keeps to the grid: the 80th of a row of M's inks
// only the 80th cell, and a line of box characters below it runs to the
// same right edge; also at twice the pixels (QT_SCALE_FACTOR=2).
TEST_F(PMWindow, TextKeepsToTheGridAtEverySize) {
    // The second row is addressed directly, so it does not depend on where the cursor stands after
    // a full row.
    window_->Feed("\x1b[1;1H" + std::string(80, 'M') + "\x1b[2;1H" + std::string(80, '\xc4'));
    for (qreal ratio : {1.0, 2.0})
        for (int points = 6; points <= 32; ++points) {
            QFont font("DejaVu Sans Mono");
            font.setPointSize(points);
            window_->View()->SetTextFont(font);
            // The cell size changes with the font, so the view is set to 24 x 80 cells again
            // before each picture.
            window_->View()->resize(window_->View()->SizeFor(24, 80));
            const QImage image = window_->View()->Render(ratio);
            // The picture is in device pixels, so the cell has to be scaled by the same ratio
            // before the edges are worked out.
            const QSize cell = window_->View()->CellSize() * ratio;
            // Finds the leftmost and rightmost pixel in rows y0 to y1 - 1 that is not background.
            // With no ink at all it leaves the image width and -1, which fails the checks below.
            auto inked = [&](int y0, int y1, int& left, int& right) {
                left = image.width();
                right = -1;
                for (int y = y0; y < y1; ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixelColor(x, y) != PcColour(0)) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
            };
            int left = 0, right = 0;
            inked(0, cell.height(), left, right);
            // The 80th cell covers the pixels from 79 to 80 cell widths, less one. A font wider
            // than the grid would run past its end, a narrower one would fall short of its start.
            EXPECT_GE(right, 79 * cell.width()) << points << " pt x" << ratio << ": the row reaches the last cell";
            EXPECT_LT(right, 80 * cell.width()) << points << " pt x" << ratio << ": and ends inside it";
            int lineLeft = 0, lineRight = 0;
            inked(cell.height(), 2 * cell.height(), lineLeft, lineRight);
            EXPECT_EQ(lineLeft, 0) << points << " pt x" << ratio;
            // The line has to touch the last pixel exactly, while the letter above only has to end
            // inside the cell.
            EXPECT_EQ(lineRight, 80 * cell.width() - 1) << points << " pt x" << ratio;
        }
}

TEST_F(PMWindow, ScrollBackShowsTheHistoryAndAKeyReturnsToTheLiveScreen) {
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    window_->Feed(lines);
    EXPECT_EQ(TopRow(), "line 78");
    window_->Command(JumpStartCommand);
    EXPECT_EQ(TopRow(), "line 1") << "the oldest history line on top";
    Drain();
    const QImage image = Shot();
    const QSize cell = window_->View()->CellSize();
    // The corner pixel of the last cell in the top row is read, which is blank on the live screen.
    EXPECT_EQ(CellColour(image, 0, 79, -cell.width() / 2, -cell.height() / 2), PcColour(14))
        << "the place in the history shows at the top right";
    window_->Command(JumpEndCommand);
    EXPECT_EQ(TopRow(), "line 78");
    Drain();
    EXPECT_EQ(CellColour(Shot(), 0, 79, -cell.width() / 2, -cell.height() / 2), PcColour(0))
        << "and goes with the live screen";
}

TEST_F(PMWindow, ResizingTheWindowResizesTheScreenWithinItsLimits) {
    const QSize cell = window_->View()->CellSize();
    // The height the frame needs beside the view; it is added below so that the view itself gets
    // whole cells.
    const int bar = window_->FrameWindow()->height() - window_->View()->height();
    window_->FrameWindow()->resize(cell.width() * 100, cell.height() * 30 + bar);
    Drain();
    EXPECT_EQ(window_->Visible().row, 30u);
    EXPECT_EQ(window_->Visible().column, 100u);
    EXPECT_EQ(window_->Total().row, 30u) << "a buffer the size of the window follows it";
    EXPECT_EQ(window_->Total().column, 100u);
    // Two rows of three columns are less than the window allows, so both sizes must stop at the
    // minimum.
    window_->FrameWindow()->resize(cell.width() * 3, cell.height() * 2 + bar);
    Drain();
    EXPECT_EQ(window_->Visible().row, PMTerm::MinimumSize);
    EXPECT_EQ(window_->Visible().column, PMTerm::MinimumSize);
    window_->Feed("\x1b[10;10Hx");  // the emulation's margins follow the new size
    // Row 10, column 10 is the last cell of a ten by ten screen: row 0 counted from the bottom,
    // column 9. With the old margins the x would land elsewhere.
    EXPECT_EQ(window_->CellAt(0, 9).character, 'x');
}

TEST_F(PMWindow, CopyToFileAndPrinterAreOffInBothContextMenus) {
    for (unsigned short id : {2, 3}) {
        const winlib::HWND menu = winlib::LoadMenu(window_->Client(), 0, id);
        ASSERT_NE(menu, 0u) << id;
        std::vector<std::string> off;
        // Collects the disabled items in menu order. The ampersand is removed from a copy of the
        // text, so the menu keeps its mnemonics.
        for (QAction* action : winlib::WindowWidget(menu)->findChildren<QAction*>())
            if (!action->isEnabled()) off.push_back(action->text().remove('&').toStdString());
        EXPECT_EQ(off, (std::vector<std::string>{"File", "Printer"})) << "menu " << id;
        // The menu was loaded for this test alone, so it is also destroyed here.
        winlib::DestroyWindow(menu);
    }
}

TEST_F(PMWindow, ClearEmptiesTheScreenAndHomesTheCursor) {
    window_->Feed("\x1b[5;5Hxyz");
    window_->Command(ClearCommand);
    // Row 5 from the top is Total().row - 5 from the bottom, and column 5 is index 4: the place of
    // the first letter written.
    EXPECT_EQ(window_->CellAt(window_->Total().row - 5, 4).character, ' ');
    EXPECT_EQ(window_->Cursor().row, window_->Total().row - 1);
    EXPECT_EQ(window_->Cursor().column, 0u);
}

// "Save Settings" of the profile comm.ini writes the user's file, never one
// in the current directory, and a comm.ini found there is not read.
TEST_F(PMWindow, SavedSettingsGoToTheUsersProfileAndComeBackInTheNextWindow) {
    // The config directory is only named, not made, so saving has to create it.
    const std::filesystem::path here = dir_ / "here", config = dir_ / "config";
    std::filesystem::create_directories(here);
    // The planted file sets BSDel=1, the opposite of the default, so reading it by mistake would
    // show at once.
    std::ofstream(here / "comm.ini") << "[testterm]\nFont=Planted\nFontSize=30\nBSDel=1\n";
    testsupport::InDirectory inHere(here);
    // User settings are sent to the temporary directory, and the data directory points to a place
    // that does not exist, so no profile supplied there can change the starting values.
    testsupport::ScopedEnvironment places{{"XDG_CONFIG_HOME", config.string()},
                                          {"KALTRIX_DATA_DIR", (dir_ / "no-data").string()}};
    // A bare file name, not a path as in the other tests; only such a name is looked up in the
    // user's directory here.
    window_ = std::make_unique<TestWindow>(ScreenSize{24, 80}, ScreenSize{24, 80}, "comm.ini");
    EXPECT_FALSE(window_->BackspaceSendsDelete()) << "a BBS terminal's Backspace sends BS until changed";
    window_->Command(BackspaceDeleteCommand);
    EXPECT_TRUE(window_->BackspaceSendsDelete());
    window_->Command(SaveSettingsCommand);
    // The window is destroyed before the files are read, so anything it writes while closing is
    // included.
    window_.reset();
    EXPECT_EQ(testsupport::ReadFile(here / "comm.ini"), "[testterm]\nFont=Planted\nFontSize=30\nBSDel=1\n");
    EXPECT_NE(testsupport::ReadFile(config / "kaltrix/comm.ini").find("BSDel=1"), std::string::npos);
    EXPECT_EQ(std::filesystem::directory_iterator(config / "kaltrix")->path().filename(), "comm.ini")
        << "nothing but the profile, no lock file";
    // A second window under the same name starts from the default again unless it reads what the
    // first one saved.
    window_ = std::make_unique<TestWindow>(ScreenSize{24, 80}, ScreenSize{24, 80}, "comm.ini");
    EXPECT_TRUE(window_->BackspaceSendsDelete());
}

}  // namespace
