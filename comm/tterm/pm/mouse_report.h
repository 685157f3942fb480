// The mouse reports a program on the line asks for, as xterm sends them:
// DEC private modes 9 (X10: presses only), 1000 (presses and releases), 1002
// (and drags), 1003 (and every move) choose what is reported, 1006 the SGR
// form (ESC [ < b ; x ; y M or m) instead of the byte form (ESC [ M b x y),
// which cannot name a cell past column or row 223 and then sends nothing.
#pragma once

#include <string>

class MouseReport {
public:
    enum class Button { Left = 0, Middle = 1, Right = 2, None = 3, WheelUp = 64, WheelDown = 65 };
    enum class Action { Press, Release, Move };
    struct Modifiers {
        bool shift = false, alt = false, control = false;
    };

    // A DEC private mode set or reset; false for a mode that is no mouse mode.
    bool SetMode(int mode, bool set);
    // Whether the program wants reports at all: the window then leaves the
    // mouse to it (Shift still selects).
    bool Wanted() const { return tracking_ != Tracking::Off; }
    // The bytes for an event on a cell (column and row from 1, the top-left
    // cell 1;1); empty when the program did not ask for this kind of event.
    // `held` is the button held down during a move (None: none).
    std::string Report(Button button, Action action, unsigned column, unsigned row, Modifiers modifiers,
                       Button held) const;

private:
    enum class Tracking { Off, X10, Normal, ButtonMotion, AnyMotion };
    Tracking tracking_ = Tracking::Off;
    bool sgr_ = false;
};
