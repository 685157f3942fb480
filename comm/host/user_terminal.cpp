#include "host/user_terminal.h"

#include <csignal>
#include <unistd.h>

namespace host {

UserTerminal::UserTerminal() { saved_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &modes_) == 0; }

void UserTerminal::Restore() {
    if (!saved_) return;
    // Even from the background: a session started with & must not stop here.
    auto previous = std::signal(SIGTTOU, SIG_IGN);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
    std::signal(SIGTTOU, previous);
}

}  // namespace host
