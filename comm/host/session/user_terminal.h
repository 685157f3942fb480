// The user's terminal as the host found it. A text-mode terminal program
// takes it over and may die without giving it back; the host puts the saved
// modes back when the session ends, whatever ended it, and the screen's
// modes too when the terminal program could not.
#pragma once

#include <termios.h>

namespace host {

class UserTerminal {
public:
    UserTerminal();
    ~UserTerminal() { Restore(); }
    UserTerminal(const UserTerminal&) = delete;
    UserTerminal& operator=(const UserTerminal&) = delete;
    void Restore();
    // When both standard input and output are the user's terminal: leaves
    // the alternate screen and turns off what a text-mode terminal program
    // turns on (mouse reports, bracketed paste, no automatic margins, a
    // hidden or reshaped cursor, colours), then starts a new line, so that
    // what is printed next is seen.
    void ResetScreen();

private:
    bool saved_ = false;
    termios modes_{};
};

}  // namespace host
