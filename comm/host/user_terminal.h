// The user's terminal as the host found it. A text-mode terminal program
// takes it over and may die without giving it back; the host puts the saved
// modes back when the session ends, whatever ended it.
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

private:
    bool saved_ = false;
    termios modes_{};
};

}  // namespace host
