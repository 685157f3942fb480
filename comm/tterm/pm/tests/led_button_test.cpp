// The LED button control: state, repainting, preferred size, lamps, caption.
#include "tterm/pm/led_button.h"

#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QWidget>

namespace {

using namespace winlib;
using winlib::testing::Drain;
using winlib::testing::TestApplication;

// The tests drive the LED control through window messages and read the results back from its
// window data, its painted pixels and a count of paint events. The fixture installs the control
// class and a parent window; each test then creates its LEDs inside that parent through Led().
// Repaints arrive through the event loop, so counts are read after Drain(). The event filter adds
// one per paint and returns false, so the LED still paints itself.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class LedButton : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        // Installing comes before any Led() call, which names the control's class. If this fails,
        // gtest skips the test body but still runs TearDown().
        ASSERT_EQ(InstallLED(1), 1u);
        parent_ = CreateWindow({.className = WC_STATIC, .style = WS_VISIBLE, .cx = 200, .cy = 60});
    }
    void TearDown() override { DestroyWindow(parent_); }

    HWND Led(const char* caption, unsigned long style, long cx = 40, long cy = 40) {
        HWND led = CreateWindow({.parent = parent_,
                                 .className = ledctl::LEDButtonClass,
                                 .text = caption,
                                 .style = WS_VISIBLE | style,
                                 .cx = cx,
                                 .cy = cy});
        SetPresParamFont(led, "7.Courier");
        return led;
    }

    HWND parent_ = 0;
};

TEST_F(LedButton, RepaintsOnlyWhenTheStateChanges) {
    HWND led = Led("L1", 0x30);
    PaintCounter counter;
    WindowWidget(led)->installEventFilter(&counter);
    Drain();
    // Painting caused by creating the window was drained just above and is not counted, so the
    // numbers below belong to BM_SETCHECK alone.
    counter.paints = 0;

    EXPECT_EQ(SendMsg(led, BM_SETCHECK, 1), 0);  // the old state
    Drain();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(SendMsg(led, BM_SETCHECK, 5), 1);  // any non-zero is on: no change
    Drain();
    EXPECT_EQ(counter.paints, 1);
    // The stored state is 1 although 5 was sent last.
    EXPECT_EQ(QueryWindowUShort(led, ledctl::kStateOffset), 1);
    SendMsg(led, BM_SETCHECK, 0);
    Drain();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(QueryWindowUShort(led, ledctl::kStateOffset), 0);
}

TEST_F(LedButton, ReportsThePreferredSizeOfLampAndCaption) {
    HWND below = Led("L1", ledctl::LEDS_CAPTIONBELOW);
    HWND right = Led("Online", 0);
    TextSize l1 = QueryTextBox(below, "L1");
    // Beside the lamp the caption is measured with a leading space, which makes the gap between
    // the two.
    TextSize online = QueryTextBox(right, " Online");
    ASSERT_GT(l1.cy, 0);

    SWP size;
    SendMsg(below, ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&size));
    // With the caption below, widths compete and heights add up: a 12 by 10 caption gives 16 by
    // 26. Beside the lamp it is the reverse, so 50 by 10 gives 66 by 16.
    EXPECT_EQ(size.cx, std::max(l1.cx, 16L));
    EXPECT_GE(size.cx, 16);
    EXPECT_EQ(size.cy, l1.cy + 16);

    SendMsg(right, ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&size));
    EXPECT_EQ(size.cx, online.cx + 16);
    EXPECT_EQ(size.cy, std::max(online.cy, 16L));

    // Without a caption the record is left as it was.
    HWND bare = Led("", 0);
    SWP untouched;
    untouched.cx = 123;
    untouched.cy = 45;
    SendMsg(bare, ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&untouched));
    EXPECT_EQ(untouched.cx, 123);
    EXPECT_EQ(untouched.cy, 45);
}

TEST_F(LedButton, ColourSetsPickTheirLampsAndUnknownSetsActAsSetZero) {
    auto lampCentre = [&](unsigned long style, bool on) {
        HWND led = Led("x", style, 40, 20);
        SendMsg(led, BM_SETCHECK, on ? 1 : 0);
        QImage image = WindowWidget(led)->grab().toImage();
        // The lamp is centred vertically: with a 16-pixel lamp the margin is 2, its lower edge is
        // at 18 and the sampled row is 10.
        return image.pixelColor(7, 20 - (20 - ledctl::kLampSize) / 2 - 8);  // the lamp's middle
    };
    QColor greenOn = lampCentre(0, true);
    EXPECT_EQ(lampCentre(3, true), greenOn);
    EXPECT_EQ(lampCentre(7, true), greenOn);
    EXPECT_NE(lampCentre(1, true), greenOn);
    EXPECT_NE(lampCentre(2, true), greenOn);
    // An unlit lamp of the same set must differ, or the equal colours above could come from a spot
    // that never lights.
    EXPECT_NE(lampCentre(0, false), greenOn);
    EXPECT_GT(greenOn.green(), greenOn.red());
}

TEST_F(LedButton, TheCaptionIsTheWindowText) {
    HWND led = Led("L1", 0x30);
    EXPECT_EQ(QueryWindowText(led), "L1");
    ASSERT_TRUE(SetWindowText(led, "Carrier"));
    EXPECT_EQ(QueryWindowText(led), "Carrier");
    ASSERT_TRUE(SetWindowText(led, ""));  // released, none stored
    EXPECT_EQ(QueryWindowText(led), "");
    // An empty caption is held as a null pointer in the window data, while the text query still
    // answers with an empty string.
    EXPECT_EQ(QueryWindowPtr(led, ledctl::kCaptionOffset), nullptr);
}

}  // namespace
