// Sliders: a horizontal shaft with a scale of evenly spaced ticks, tick
// texts, an arm placed in pixels from tick 0 and, with SLS_RIBBONSTRIP, a
// ribbon from the shaft's start to the arm. The window text gives the number
// of ticks ("11"; 2 when it holds none). SLS_OWNERDRAW asks the owner to
// draw the ribbon (WM_DRAWITEM, SDA_RIBBONSTRIP); SLS_READONLY ignores the
// mouse, which is the only kind this framework makes so far.
#include "window/control_support.h"
#include "window/controls.h"
#include "window/presentation_space.h"
#include "window/slider.h"
#include "window/styles.h"
#include "window/window_calls.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace winlib {
namespace {

constexpr long kEndMargin = 8;  // room for half the arm and a tick text at each end
// Odd, so that the arm has 3 pixels on each side of its centre column.
constexpr long kArmWidth = 7;
constexpr long kShaftHeight = 6;

// What a slider keeps from WM_CREATE to WM_DESTROY. The tick count is at least 2 and stays fixed,
// and both vectors hold one entry for each tick, so a valid tick number is a valid index.
struct SliderState {
    int ticks = 2;
    std::vector<int> tickSize;
    std::vector<std::string> tickText;
    long arm = 0;  // pixels from tick 0
};

// Map entries stay in place when others come or go, so the reference Paint holds remains good
// while other sliders are made or destroyed during WM_DRAWITEM.
std::map<HWND, SliderState>& States() {
    static std::map<HWND, SliderState> states;
    return states;
}

long TickX(HWND window, const SliderState& state, int tick) {
    long span = QueryWindowRect(window).Width() - 2 * kEndMargin;
    // Multiplying before dividing keeps rounding errors from adding up. A slider 216 wide with 11
    // ticks has a span of 200, so tick 3 stands at 8 + 60 = 68.
    return kEndMargin + span * tick / std::max(1, state.ticks - 1);
}

// The lower three fifths are left for ticks and texts: at height 50 the shaft starts at 30.
long ShaftBottom(HWND window) { return QueryWindowRect(window).Height() * 3 / 5; }

// Paints from back to front: the arm comes after the ribbon so that it covers the ribbon's end.
void Paint(HWND window, SliderState& state) {
    PresentationSpace ps(window);
    if (!ps.Valid()) return;
    Rect all = ps.WindowRect();
    ps.Fill(all, SystemColourOf(SystemColour::DialogBackground));
    long bottom = ShaftBottom(window);
    Rect shaft{kEndMargin, bottom, all.right - kEndMargin, bottom + kShaftHeight};
    ps.Fill(shaft, SystemColourOf(SystemColour::Window));
    // Line includes both its ends while a rectangle's right edge is exclusive, hence the 1.
    ps.Line({shaft.left, shaft.top}, {shaft.right - 1, shaft.top}, SystemColourOf(SystemColour::ButtonDark));
    // Setting the arm limits it just from below; the upper limit is applied here against the
    // present width, and the stored position stays as it was set.
    long armX = std::clamp(kEndMargin + state.arm, shaft.left, shaft.right);
    if (WindowStyle(window) & SLS_RIBBONSTRIP) {
        Rect ribbon{shaft.left, shaft.bottom + 1, armX, shaft.top - 1};
        // The item and the presentation space live on this stack, so the owner may use them only
        // while it handles the message.
        OwnerItem item{window, &ps, ribbon, SDA_RIBBONSTRIP};
        bool drawn = (WindowStyle(window) & SLS_OWNERDRAW) &&
                     SendMsg(OwnerOf(window) != 0 ? OwnerOf(window) : ParentOf(window), WM_DRAWITEM,
                             MakeParam(static_cast<int>(WindowId(window)), 0), ParamFromPointer(&item)) != 0;
        if (!drawn) ps.Fill(ribbon, SystemColourOf(SystemColour::ButtonDark));
    }
    // Reaches 3 pixels below and above the shaft; with armX 50 it covers columns 47 to 53.
    ps.Fill({armX - kArmWidth / 2, bottom - 3, armX + kArmWidth / 2 + 1, shaft.top + 3},
            SystemColourOf(SystemColour::ButtonLight));
    for (int tick = 0; tick < state.ticks; ++tick) {
        long x = TickX(window, state, tick);
        int size = tick < static_cast<int>(state.tickSize.size()) ? state.tickSize[tick] : 0;
        // Hangs down from the row under the shaft: with bottom 30 and size 5 it covers rows 29 to
        // 25, five pixels.
        if (size > 0) ps.Line({x, bottom - 1}, {x, bottom - size}, SystemColourOf(SystemColour::WindowText));
        const std::string& text = tick < static_cast<int>(state.tickText.size()) ? state.tickText[tick] : "";
        if (!text.empty()) {
            TextSize box = ps.TextBox(text);
            // Leaves one blank row under the tick mark: bottom 30 and size 5 give an exclusive top
            // of 24.
            long top = bottom - std::max(size, 1) - 1;
            ps.DrawText(text, {x - box.cx / 2 - 2, top - box.cy, x + box.cx / 2 + 3, top},
                        DT_CENTER | DT_TOP);
        }
    }
}

MRESULT SliderProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* create = PointerFromParam<CreateStruct>(mp2);
        SliderState state;
        // The text is read for the count just here; changing it later leaves the ticks as they
        // are.
        state.ticks = std::max(2, create != nullptr && create->text != nullptr ? std::atoi(create->text) : 0);
        state.tickSize.assign(state.ticks, 0);
        state.tickText.assign(state.ticks, "");
        States()[window] = std::move(state);
        // Drops pass through to the window under the slider.
        if (QWidget* widget = WindowWidget(window)) widget->setAcceptDrops(false);
        return 0;
    }
    auto found = States().find(window);
    // Messages before WM_CREATE or after WM_DESTROY find no state and get the plain default.
    if (found == States().end()) return PlainDefault(window, msg, mp1, mp2);
    SliderState& state = found->second;
    auto validTick = [&state](int tick) { return tick >= 0 && tick < state.ticks; };
    switch (msg) {
        case WM_DESTROY:
            States().erase(found);
            return 0;
        case WM_PAINT:
            Paint(window, state);
            return 0;
        case SLM_SETTICKSIZE: {
            int tick = LowUShort(mp1);
            int size = HighUShort(mp1);
            // Tested before validTick, which would take 0xFFFF for an ordinary tick number.
            if (tick == SMA_SETALLTICKS)
                std::fill(state.tickSize.begin(), state.tickSize.end(), size);
            else if (validTick(tick))
                state.tickSize[tick] = size;
            else
                return 0;
            InvalidateRect(window);
            return 1;
        }
        case SLM_SETSCALETEXT: {
            int tick = LowUShort(mp1);
            if (!validTick(tick)) return 0;
            const char* text = PointerFromParam<const char>(mp2);
            state.tickText[tick] = text != nullptr ? text : "";
            InvalidateRect(window);
            return 1;
        }
        case SLM_QUERYTICKPOS: {
            int tick = LowUShort(mp1);
            if (!validTick(tick)) return 0;
            return MakeParam(static_cast<int>(TickX(window, state, tick)),
                             static_cast<int>(ShaftBottom(window)));
        }
        case SLM_SETSLIDERINFO:
            if (LowUShort(mp1) != SMA_SLIDERARMPOSITION || HighUShort(mp1) != SMA_RANGEVALUE) return 0;
            state.arm = std::max<long>(0, static_cast<long>(mp2));
            InvalidateRect(window);
            return 1;
        case SLM_QUERYSLIDERINFO:
            if (LowUShort(mp1) != SMA_SLIDERARMPOSITION || HighUShort(mp1) != SMA_RANGEVALUE) return 0;
            // The position as set, which may lie beyond the shaft's end where Paint stops the arm.
            return state.arm;
        default:
            return PlainDefault(window, msg, mp1, mp2);
    }
}

}  // namespace

WindowClass SliderClass() {
    return {.name = WC_SLIDER, .procedure = SliderProcedure, .makeWidget = {}, .defaultProcedure = nullptr};
}

}  // namespace winlib
