/*
 * Remembers which mouse events the program asked for and encodes an event as the escape sequence
 * to send. SetMode changes two independent settings, the tracking mode and the SGR form. Report
 * first drops events the tracking mode leaves out, then builds the button code, then writes it in
 * the chosen form; an empty string means there is nothing to send.
 */
#include "tterm/pm/mouse_report.h"

#include <cstdio>

namespace {

constexpr unsigned kByteFormLimit = 223;  // 255 - 32: the last cell the byte form can name
constexpr int kMotion = 32;

}  // namespace

bool MouseReport::SetMode(int mode, bool set) {
    Tracking chosen;
    switch (mode) {
        case 9:
            chosen = Tracking::X10;
            break;
        case 1000:
            chosen = Tracking::Normal;
            break;
        case 1002:
            chosen = Tracking::ButtonMotion;
            break;
        case 1003:
            chosen = Tracking::AnyMotion;
            break;
        case 1006:
            sgr_ = set;
            return true;
        default:
            return false;
    }
    // A mode is switched off only if it is the current one: after setting 1000 and then 1002,
    // resetting 1000 leaves 1002 active and still returns true.
    if (set)
        tracking_ = chosen;
    else if (tracking_ == chosen)
        tracking_ = Tracking::Off;
    return true;
}

std::string MouseReport::Report(Button button, Action action, unsigned column, unsigned row,
                                Modifiers modifiers, Button held) const {
    const Tracking tracking = tracking_;
    const bool wheel = button == Button::WheelUp || button == Button::WheelDown;
    switch (tracking) {
        case Tracking::Off:
            return {};
        case Tracking::X10:
            if (action != Action::Press || wheel) return {};
            break;
        case Tracking::Normal:
            if (action == Action::Move) return {};
            break;
        case Tracking::ButtonMotion:
            if (action == Action::Move && held == Button::None) return {};
            break;
        case Tracking::AnyMotion:
            break;
    }
    // A wheel step is a press without a release, whatever the mode.
    if (wheel && action == Action::Release) return {};
    const bool sgr = sgr_;
    int code = static_cast<int>(action == Action::Move ? held : button);
    // The byte form has no other mark for a release, so button 3 stands for it. SGR keeps the real
    // button and ends in m.
    if (action == Action::Release && !sgr) code = static_cast<int>(Button::None);
    if (action == Action::Move) code += kMotion;
    // The modifiers add to the motion bit: dragging with the left button and Ctrl held gives 0 +
    // 32 + 16 = 48, sent in the byte form as 80.
    if (tracking != Tracking::X10) {
        if (modifiers.shift) code += 4;
        if (modifiers.alt) code += 8;
        if (modifiers.control) code += 16;
    }
    char text[48];
    if (sgr) {
        std::snprintf(text, sizeof text, "\x1b[<%d;%u;%u%c", code, column, row,
                      action == Action::Release ? 'm' : 'M');
        return text;
    }
    if (column > kByteFormLimit || row > kByteFormLimit) return {};
    return std::string{'\x1b', '[', 'M', static_cast<char>(32 + code), static_cast<char>(32 + column),
                       static_cast<char>(32 + row)};
}
