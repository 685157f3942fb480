// The terminal window's status bar: layout, LEDs, focus, popup menu, frame.
#include "tterm/pm/pmbbsterm_stat_bar.h"
#include "tterm/pm/led_button.h"
#include "tterm/pm/status_bar.h"

#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <vector>

namespace {

using namespace winlib;
using winlib::testing::Drain;
using winlib::testing::RunUntil;
using winlib::testing::TestApplication;

// The terminal window's part: answers whether BS sends DEL and records the
// commands the bar hands on.
class TerminalWindow : public BaseWindow {
public:
    // The handler goes in last, once the window exists, so Handler() sees the messages that come
    // after creation.
    TerminalWindow()
        : BaseWindow("TestTerminalWindow", 0, HWND_DESKTOP), handler_(this, &TerminalWindow::Handler) {
        RegisterOnce();
        CreateOwnWindow({.style = WS_VISIBLE, .cx = 640, .cy = 400});
        InstallHandler(&handler_);
    }
    // Read afresh at each query, so a test can change it while the bar is alive.
    bool backspaceDeletes = false;
    // Command ids in order of arrival, which lets a test check the sequence as well as the ids.
    std::vector<unsigned short> commands;

private:
    // Stands in for the terminal's own message handling. The backspace query and WM_COMMAND are
    // answered here; whatever else comes goes on to the next handler and the default processing,
    // so the window otherwise behaves normally.
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        if (m.msg == StatusBar::kQueryBackspaceDelete) return backspaceDeletes ? 1 : 0;
        if (m.msg == WM_COMMAND) {
            commands.push_back(LowUShort(m.mp1));
            return 0;
        }
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }
    WinEventHandler handler_;
};

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        InstallLED(1);
    }
    static SWP Position(HWND window) {
        SWP at;
        QueryWindowPos(window, &at);
        return at;
    }
    // Reads the lamp's state straight from the LED's window data, without going through the bar.
    static unsigned short State(HWND led) { return QueryWindowUShort(led, ledctl::kStateOffset); }
};

TEST_F(StatusBarTest, ButtonsStayAtTheLeftAndLedsPackAgainstTheRightOnEveryWidth) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    ASSERT_NE(bar.Window(), 0u);
    EXPECT_GE(bar.Height(), 35);
    SWP led1;
    SendMsg(bar.LedWindow(0), ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&led1));
    // The LED's height plus 5 counts once it exceeds 35: an LED 26 high leaves the bar at 35, one
    // 34 high makes it 39.
    EXPECT_EQ(bar.Height(), std::max(led1.cy + 5, 35L));

    // One bar is resized from wide to narrow to wider, so each layout has to be right whatever the
    // previous width left behind.
    for (long width : {640L, 300L, 900L}) {
        long height = bar.Height();
        ASSERT_TRUE(SetWindowPos(bar.Window(), 0, 0, 0, width, height, SWP_MOVE | SWP_SIZE));
        for (int i = 0; i < 4; ++i) {
            // The buttons start at x = 4, 39, 74 and 109 whatever the width; in a bar 35 high they
            // stand at y = 2.
            SWP button = Position(bar.ButtonWindow(i));
            EXPECT_EQ(button.x, 4 + 35 * i) << width;
            EXPECT_EQ(button.y, (height - 30) / 2) << width;
            EXPECT_EQ(button.cx, 30);
            EXPECT_EQ(button.cy, 30);
        }
        long right = width - 5;  // the fourth LED ends here, each other one 3 pixels before the next
        for (int i = 3; i >= 0; --i) {
            SWP led = Position(bar.LedWindow(i));
            SWP preferred;
            SendMsg(bar.LedWindow(i), ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&preferred));
            // Checked from the fourth LED leftwards. In a bar 640 wide the fourth ends at 635; if
            // it is 40 wide it starts at 595, and the third must end at 592.
            EXPECT_EQ(led.x + led.cx, right) << width << " LED " << i + 1;
            EXPECT_EQ(led.cx, preferred.cx);
            // The LEDs round the vertical middle up where the buttons round it down: 26 high in a
            // bar of 35 gives y = 5.
            EXPECT_EQ(led.y, (height - led1.cy + 1) / 2);
            right = led.x - 3;
        }
        // The clock stands against the LEDs where there is room for it; the
        // text line fills what is left between the buttons and the clock.
        SWP text = Position(bar.TextWindow()), clock = Position(bar.ClockWindow());
        EXPECT_EQ(clock.cx > 0, width >= 640) << width;
        EXPECT_EQ(text.x, 4 + 35 * 4) << width;
        if (clock.cx > 0) {
            // After the loop, right is 3 pixels left of the first LED, which is where the clock
            // has to end.
            EXPECT_EQ(clock.x + clock.cx, right) << width;
            EXPECT_EQ(text.x + text.cx, clock.x - 3) << width;
        } else {
            // The text line shrinks to nothing rather than to a negative width. At 300 with LEDs
            // 40 wide, right comes down to 123, left of the text's start at 144, so the line must
            // end at 144 too.
            EXPECT_EQ(text.x + text.cx, std::max(right, text.x)) << width;
        }
        EXPECT_EQ(WindowFromId(bar.Window(), 800), bar.ButtonWindow(0));
        EXPECT_EQ(WindowFromId(bar.Window(), 102), bar.ButtonWindow(3));
    }
}

TEST_F(StatusBarTest, SetLedSwitchesOnlyLedsOneToFour) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    // The bar needs a layout first, as the rightmost LED is found by its position below.
    SetWindowPos(bar.Window(), 0, 0, 0, 640, bar.Height(), SWP_MOVE | SWP_SIZE);
    bar.SetLED(0);
    bar.SetLED(5);
    bar.SetLED(-1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(State(bar.LedWindow(i)), 0) << i;

    bar.SetLED(4);
    // SetLED() counts from 1 and LedWindow() from 0. The lamp is looked up by where it stands, so
    // the test ties number 4 to the right end of the bar and not to an index.
    HWND rightmost = bar.LedWindow(0);
    for (int i = 1; i < 4; ++i)
        if (Position(bar.LedWindow(i)).x > Position(rightmost).x) rightmost = bar.LedWindow(i);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(State(bar.LedWindow(i)), bar.LedWindow(i) == rightmost ? 1 : 0) << i;
    bar.ResetLED(4);
    bar.ResetLED(5);
    EXPECT_EQ(State(rightmost), 0);
}

TEST_F(StatusBarTest, TheBbsBarHasButtonsOnly) {
    TerminalWindow terminal;
    pmbbstermStatBar bar(terminal.Window(), 78);
    EXPECT_EQ(bar.Height(), 35);
    // A bar without LEDs answers 0 for their windows, and its height is the plain 35 with no LED
    // to raise it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.LedWindow(i), 0u);
    bar.SetLED(1);  // nothing to switch
    ASSERT_TRUE(SetWindowPos(bar.Window(), 0, 0, 0, 500, 35, SWP_MOVE | SWP_SIZE));
    EXPECT_EQ(Position(bar.ButtonWindow(3)).x, 4 + 3 * 35);
    EXPECT_EQ(Position(bar.ButtonWindow(3)).y, 2);
    const SWP text = Position(bar.TextWindow()), clock = Position(bar.ClockWindow());
    EXPECT_EQ(clock.x + clock.cx, 500 - 5) << "the clock stands at the right edge";
    EXPECT_EQ(text.x + text.cx, clock.x - 3) << "the text line runs up to the clock";
    bar.ShowClock("Online 00:00:07");
    EXPECT_EQ(QueryWindowText(bar.ClockWindow()), "Online 00:00:07");
    bar.ShowText("ZModem Receive: board.bin");
    EXPECT_EQ(QueryWindowText(bar.TextWindow()), "ZModem Receive: board.bin");
    // Too long for the line: cut with an ellipsis, the whole as the tip.
    const std::string longer = "ZModem Receive: " + std::string(300, 'x');
    bar.ShowText(longer.c_str());
    const std::string shown = QueryWindowText(bar.TextWindow());
    EXPECT_LT(shown.size(), longer.size());
    EXPECT_EQ(shown.substr(0, 16), "ZModem Receive: ");
    // The text is UTF-8, in which the ellipsis takes three bytes, hence the last three of the
    // string.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    EXPECT_EQ(WindowWidget(bar.TextWindow())->toolTip().toStdString(), longer);
    EXPECT_EQ(Position(bar.ClockWindow()).cx, 0) << "the clock gives way to a text that needs the room";
    EXPECT_EQ(Position(bar.TextWindow()).x + Position(bar.TextWindow()).cx, 500 - 5);
    bar.ShowText("done");
    EXPECT_EQ(Position(bar.ClockWindow()).x + Position(bar.ClockWindow()).cx, 500 - 5) << "and comes back";
}

TEST_F(StatusBarTest, ClickingTheBarGivesTheFocusBackToTheTerminalWindow) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    SetWindowPos(bar.Window(), 0, 0, 0, 640, bar.Height(), SWP_MOVE | SWP_SIZE);
    QWidget* window = WindowWidget(terminal.Window());
    window->activateWindow();
    // Activation comes through the event loop; the click waits for it so that the focus has a
    // window to return to.
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == window; }));
    QTest::mouseClick(WindowWidget(bar.Window()), Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_TRUE(RunUntil([&] { return QueryFocus() == terminal.Window(); }));
    // A button takes no focus from the pointer either.
    QTest::mouseClick(WindowWidget(bar.ButtonWindow(1)), Qt::LeftButton);
    // The focus is already where it should be, so waiting for that would succeed at once and prove
    // nothing. Draining gives a wrong focus change the time to happen.
    Drain();
    EXPECT_EQ(QueryFocus(), terminal.Window());
}

TEST_F(StatusBarTest, ButtonsAndMenuCommandsReachTheTerminalWindow) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    SetWindowPos(bar.Window(), 0, 0, 0, 640, bar.Height(), SWP_MOVE | SWP_SIZE);
    // Starts at 1 because button 0 opens the popup menu instead of sending a command.
    for (int i = 1; i < 4; ++i) SendMsg(bar.ButtonWindow(i), BM_CLICK);
    ASSERT_TRUE(RunUntil([&] { return terminal.commands.size() == 3; }));
    EXPECT_EQ(terminal.commands, (std::vector<unsigned short>{104, 107, 102}));
}

TEST_F(StatusBarTest, TheMenuButtonOpensThePopupWithTheTerminalsBackspaceSetting) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    SetWindowPos(bar.Window(), 0, 0, 0, 640, bar.Height(), SWP_MOVE | SWP_SIZE);
    auto* popup = qobject_cast<QMenu*>(WindowWidget(bar.PopupMenuWindow()));
    ASSERT_NE(popup, nullptr);
    // The setting changes in both directions, so a check mark set once and never refreshed would
    // fail.
    for (bool deletes : {true, false, true}) {  // the last one stays open
        terminal.backspaceDeletes = deletes;
        // Hidden before the click, or the wait for a visible popup would be met by the previous
        // round's.
        popup->hide();
        SendMsg(bar.ButtonWindow(0), BM_CLICK);
        ASSERT_TRUE(RunUntil([&] { return popup->isVisible(); }));
        EXPECT_EQ(IsMenuItemChecked(bar.PopupMenuWindow(), StatusBar::kBackspaceDeleteItem), deletes);
        EXPECT_EQ(popup->activeAction(), nullptr);  // nothing preselected
    }
    // A menu choice goes to the terminal window as its command.
    for (QAction* action : popup->actions())
        if (action->text() == "&Save Settings") action->trigger();
    ASSERT_TRUE(RunUntil([&] { return !terminal.commands.empty(); }));
    EXPECT_EQ(terminal.commands.back(), 103);

    // With KALTRIX_SCREENSHOT_DIR set, the bar and its open menu are kept as a picture.
    if (const char* directory = std::getenv("KALTRIX_SCREENSHOT_DIR")) {
        bar.SetLED(1);
        QImage barImage = WindowWidget(bar.Window())->grab().toImage();
        QImage menuImage = popup->grab().toImage();
        // The menu is drawn above the bar, 20 pixels in and with a gap of 2. A menu of 150 by 200
        // over a bar of 640 by 35 gives a picture of 640 by 237.
        QImage shot(std::max(barImage.width(), 20 + menuImage.width()),
                    barImage.height() + menuImage.height() + 2, QImage::Format_RGB32);
        shot.fill(SystemColourOf(SystemColour::DialogBackground));
        QPainter painter(&shot);
        painter.drawImage(0, menuImage.height() + 2, barImage);
        painter.drawImage(20, 0, menuImage);
        painter.end();
        ASSERT_TRUE(shot.save(QString(directory) + "/status_bar_popup_menu.png"));
    }
    popup->hide();
}

TEST_F(StatusBarTest, TheBarIsDrawnRaised) {
    TerminalWindow terminal;
    StatusBar bar(terminal.Window(), 77);
    SetWindowPos(bar.Window(), 0, 0, 0, 200, bar.Height(), SWP_MOVE | SWP_SIZE);
    QImage image = WindowWidget(bar.Window())->grab().toImage();
    int w = image.width(), h = image.height();
    // Light along the top and left with dark along the bottom and right makes the raised look. At
    // a width of 200 the top and bottom edges are sampled at x = 160.
    EXPECT_EQ(image.pixelColor(w / 2 + 60, 1), QColor(Qt::white));         // top edge, clear of the LEDs
    EXPECT_EQ(image.pixelColor(1, h / 2), QColor(Qt::white));              // left edge
    EXPECT_EQ(image.pixelColor(w / 2 + 60, h - 2), QColor(Qt::darkGray));  // bottom edge
    EXPECT_EQ(image.pixelColor(w - 2, h - 3), QColor(Qt::darkGray));       // right edge
}

}  // namespace
