/*
 * Builds a bar of child windows, lays them out on each WM_SIZE and hands their commands to the
 * parent window. Both handler entry points lead to Handle and differ only in whether LEDs are
 * placed. LayOut fixes the LEDs, the buttons and the room between them; PlaceTextAndClock then
 * shares that room between text and clock, again whenever the text changes. The whole text is kept
 * in fullText_, because the text window may hold only a shortened form.
 */
#include "tterm/pm/status_bar.h"

#include "tterm/pm/led_button.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>

using namespace winlib;

bool StatusBar::Registered = false;

namespace {

// The LEDs keep this far from the right edge and from each other.
constexpr long kLedRightMargin = 5;
// Also parts the text from the clock and from the LEDs, and pads the clock's width.
constexpr long kLedGap = 3;
constexpr long kButtonLeft = 4;
constexpr long kMinimumHeight = 35;

}  // namespace

StatusBar::StatusBar(unsigned long parent, int id)
    : BaseWindow("StatusBar", CS_SIZEREDRAW, parent),
      handler_(std::make_unique<WinEventHandler>(this, &StatusBar::StatusBarHandler)),
      parent_(parent) {
    CreateBar(parent, id);
    height_ = 30;
    CreateLeds();
    CreateButtons();
    CreateText();
    popup_ = LoadMenu(Window(), 0, 1);
    SWP preferred;
    // The first LED speaks for all four: LayOut centres each of them by this one height, so the
    // LEDs must exist before this call.
    SendMsg(leds_[0], ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&preferred));
    ledHeight_ = preferred.cy;
    // Leaves five pixels around the LEDs but never goes below the minimum: LEDs 32 high give 37,
    // LEDs 20 high give 35.
    height_ = std::max(ledHeight_ + 5, kMinimumHeight);
}

// The handler passed in must lead to AnStatusBarHandler, which lays the bar out without LEDs; no
// LED windows are made here and their handles stay 0.
StatusBar::StatusBar(WinEventHandler* handler, unsigned long parent, int id)
    : BaseWindow("StatusBar", CS_SIZEREDRAW, parent), handler_(handler), parent_(parent) {
    CreateBar(parent, id);
    CreateButtons();
    CreateText();
    popup_ = LoadMenu(Window(), 0, 1);
    height_ = kMinimumHeight;
}

StatusBar::~StatusBar() {
    // The window goes before the handler that its last messages would reach.
    RemoveHandler(handler_.get());
    DestroyWindow(Window());
}

void StatusBar::CreateBar(unsigned long parent, int id) {
    RegisterOnce();
    if (CreateOwnWindow({.parent = parent,
                         .style = WS_VISIBLE,
                         .insertBehind = HWND_TOP,
                         .id = static_cast<unsigned long>(id)}) == 0)
        std::fprintf(stderr, "the status bar window cannot be created\n");
    // Installed before the buttons, LEDs and texts are made, so that messages they cause already
    // find it.
    InstallHandler(handler_.get());
}

void StatusBar::CreateLeds() {
    for (int i = 0; i < 4; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "L%i", i + 1);
        leds_[static_cast<std::size_t>(i)] = CreateWindow({.parent = Window(),
                                                           .className = ledctl::LEDButtonClass,
                                                           .text = text,
                                                           .style = WS_VISIBLE | 0x30,
                                                           .owner = Window(),
                                                           .id = static_cast<unsigned long>(i + 1)});
        SetPresParamFont(leds_[static_cast<std::size_t>(i)], "7.Courier");
    }
}

void StatusBar::CreateButtons() {
    for (int i = 0; i < 4; ++i) {
        char text[8];
        // With BS_BITMAP the text "#501" names the bitmap resource to draw; the four buttons take
        // 501 to 504 in the order of kButtonCommands.
        std::snprintf(text, sizeof text, "#%i", 501 + i);
        buttons_[static_cast<std::size_t>(i)] =
            CreateWindow({.parent = Window(),
                          .className = WC_BUTTON,
                          .text = text,
                          .style = WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS,
                          .owner = Window(),
                          .id = kButtonCommands[static_cast<std::size_t>(i)]});
    }
}

void StatusBar::CreateText() {
    text_ = CreateWindow({.parent = Window(),
                          .className = WC_STATIC,
                          .text = "",
                          .style = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER,
                          .owner = Window(),
                          .id = kTextId});
    clock_ = CreateWindow({.parent = Window(),
                           .className = WC_STATIC,
                           .text = "",
                           .style = WS_VISIBLE | SS_TEXT | DT_RIGHT | DT_VCENTER,
                           .owner = Window(),
                           .id = kClockId});
}

// No new layout is needed here, as the clock's room is measured from a fixed sample and not from
// the text shown.
void StatusBar::ShowClock(const char* text) { SetWindowText(clock_, text != nullptr ? text : ""); }

long StatusBar::ClockWidth() const {
    const QWidget* clock = WindowWidget(clock_);
    if (clock == nullptr) return 0;
    // The sample keeps the width steady while the digits change. Without a clock widget the result
    // is 0, which PlaceTextAndClock takes as no clock to show.
    return clock->fontMetrics().horizontalAdvance(QStringLiteral("Offline 000:00:00")) + 2 * kLedGap;
}

void StatusBar::ShowText(const char* text) {
    fullText_ = text != nullptr ? text : "";
    PlaceTextAndClock();
}

// A text longer than the line ends in "..." where it is cut; the whole of it
// is the line's tool tip.
void StatusBar::FitText() {
    QWidget* line = WindowWidget(text_);
    if (line == nullptr) return;
    const QString whole = QString::fromStdString(fullText_);
    // Cuts to the line's present width, so the text window must have its new size before this
    // runs. Starting from the whole text lets a widened bar show more of it again.
    const QString shown = line->fontMetrics().elidedText(whole, Qt::ElideRight, line->width());
    SetWindowText(text_, shown.toStdString().c_str());
    line->setToolTip(shown == whole ? QString() : whole);
}

void StatusBar::SendLed(int n, bool on) {
    // n counts from 1 while leds_ counts from 0; the check keeps the index within the array.
    if (n < 1 || n > 4) return;
    HWND led = leds_[static_cast<std::size_t>(n - 1)];
    // The emulation switches LEDs from its write thread, which the window
    // thread may be waiting for as it closes: from there the change is posted.
    if (OnGuiThread())
        SendMsg(led, BM_SETCHECK, on ? 1 : 0);
    else
        PostMsg(led, BM_SETCHECK, on ? 1 : 0);
}

void StatusBar::SetLED(int n) { SendLed(n, true); }
void StatusBar::ResetLED(int n) { SendLed(n, false); }

MRESULT StatusBar::StatusBarHandler(WinEventHandler&, MessageStruct& message, char& passOn) {
    return Handle(message, passOn, true);
}

MRESULT StatusBar::AnStatusBarHandler(WinEventHandler&, MessageStruct& message, char& passOn) {
    return Handle(message, passOn, false);
}

MRESULT StatusBar::Handle(const MessageStruct& message, char& passOn, bool withLeds) {
    switch (message.msg) {
        case WM_SIZE:
            LayOut(LowShort(message.mp2), HighShort(message.mp2), withLeds);
            return 0;
        case WM_SETFOCUS:
            // A nonzero mp2 means the focus is being gained. Handing it back is posted, so that
            // the focus change under way can finish first.
            if (message.mp2 != 0) PostMsg(message.hwnd, kReturnFocus);
            return 0;
        case kReturnFocus:
            SetFocus(parent_);
            return 0;
        case WM_COMMAND:
            // The menu button is answered here. The other buttons' commands, and those of the
            // popup menu this window owns, go on to the parent with their parameters unchanged.
            if (LowUShort(message.mp1) == kMenuButtonCommand) {
                ShowPopupMenu();
                return 0;
            }
            return SendMsg(parent_, WM_COMMAND, message.mp1, message.mp2);
        case WM_PAINT:
            Paint(message.hwnd);
            return 0;
        default:
            passOn = PassOnNext | PassOnDefault;
            return 0;
    }
}

void StatusBar::LayOut(long width, long height, bool withLeds) {
    if (withLeds) {
        // Works from right to left, so that ledX_[0] ends as the leftmost edge, where the text's
        // room stops. In a bar 640 wide with LEDs 40 wide, x becomes 595, 552, 509 and 466, and
        // textRight_ is 463.
        long x = width - kLedRightMargin;
        for (int i = 3; i >= 0; --i) {
            HWND led = leds_[static_cast<std::size_t>(i)];
            SWP preferred;
            SendMsg(led, ledctl::LEDMSG_QUERYPREFERREDSIZE, ParamFromPointer(&preferred));
            x -= preferred.cx;
            SetWindowPos(led, 0, x, (height - ledHeight_ + 1) / 2, preferred.cx, preferred.cy,
                         SWP_MOVE | SWP_SIZE);
            ledX_[static_cast<std::size_t>(i)] = x;
            x -= kLedGap;
        }
    }
    long y = (height - kButtonSize) / 2;
    for (int i = 0; i < 4; ++i) {
        long x = kButtonLeft + i * kButtonPitch;
        SetWindowPos(buttons_[static_cast<std::size_t>(i)], 0, x, y, kButtonSize, kButtonSize,
                     SWP_MOVE | SWP_SIZE);
        buttonX_[static_cast<std::size_t>(i)] = x;
    }
    // The buttons start at 4, 39, 74 and 109, which puts the text at 144.
    textLeft_ = kButtonLeft + 4 * kButtonPitch;
    textRight_ = withLeds ? ledX_[0] - kLedGap : width - kLedRightMargin;
    textTop_ = y;
    PlaceTextAndClock();
}

// The text line comes first: the clock stands at the right of the room
// only while the whole text still fits beside it, and is hidden otherwise.
void StatusBar::PlaceTextAndClock() {
    // On a narrow bar the right end can fall left of the text's start; the room is then 0 and not
    // negative.
    const long room = std::max(0L, textRight_ - textLeft_);
    const QWidget* line = WindowWidget(text_);
    const long textWidth =
        line == nullptr ? 0 : line->fontMetrics().horizontalAdvance(QString::fromStdString(fullText_));
    const long clockWidth = ClockWidth();
    // With a room of 319 and a clock of 110, a text 200 wide needs 313 and the clock shows; a text
    // 210 wide needs 323, so the clock shrinks to width 0 and the text gets all 319.
    const bool clockFits = clockWidth > 0 && textWidth + kLedGap + clockWidth <= room;
    const long shownClock = clockFits ? clockWidth : 0;
    SetWindowPos(clock_, 0, textLeft_ + room - shownClock, textTop_, shownClock, kButtonSize, SWP_MOVE | SWP_SIZE);
    SetWindowPos(text_, 0, textLeft_, textTop_, clockFits ? room - shownClock - kLedGap : room, kButtonSize,
                 SWP_MOVE | SWP_SIZE);
    // Comes last, since it measures the text line as just resized.
    FitText();
}

void StatusBar::ShowPopupMenu() {
    Point pointer = QueryPointerPos();
    PopupMenu(HWND_DESKTOP, Window(), popup_, pointer.x, pointer.y, 0,
              PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
    // The parent holds this setting and is asked at each opening, so the bar keeps no copy that
    // could go stale.
    bool backspaceDeletes = SendMsg(parent_, kQueryBackspaceDelete) != 0;
    SetMenuItemChecked(popup_, kBackspaceDeleteItem, backspaceDeletes);
}

void StatusBar::Paint(HWND bar) {
    PresentationSpace ps(bar);
    if (!ps.Valid()) return;
    // The fill must precede the lines, or it would cover them.
    ps.Fill(ps.UpdateRect(), SystemColourOf(SystemColour::DialogBackground));
    Rect r = ps.WindowRect();
    // The rectangle's right and top lie one past the last pixel, so these offsets set the frame
    // one pixel in on each side: for a width of 640, x runs from 1 to 638. White left and top with
    // grey right and bottom make the bar look raised.
    long left = r.left + 1, bottom = r.bottom + 1, right = r.right - 2, top = r.top - 2;
    ps.Line({left, top}, {right, top}, Qt::white);
    ps.Line({left, bottom}, {left, top}, Qt::white);
    ps.Line({left, bottom}, {right, bottom}, Qt::darkGray);
    ps.Line({right, bottom}, {right, top}, Qt::darkGray);
}
