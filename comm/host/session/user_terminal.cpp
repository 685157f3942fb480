#include "host/session/user_terminal.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace host {

UserTerminal::UserTerminal() { saved_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &modes_) == 0; }

void UserTerminal::ResetScreen() {
    if (!saved_ || !isatty(STDOUT_FILENO)) return;
    // The terminal program puts these back itself on every way out but the
    // one it cannot catch, so they are written here again, not shared with it.
    static constexpr char reset[] =
        "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1015l"  // mouse reports
        "\x1b[?2004l"                                              // bracketed paste
        "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h"                         // colours, cursor, margins
        "\x1b[?1049l"                                              // the normal screen and its cursor
        "\r\n";
    auto previous = std::signal(SIGTTOU, SIG_IGN);
    const char* at = reset;
    std::size_t left = sizeof reset - 1;
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    std::signal(SIGTTOU, previous);
}

void UserTerminal::Restore() {
    if (!saved_) return;
    // Even from the background: a session started with & must not stop here.
    auto previous = std::signal(SIGTTOU, SIG_IGN);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
    std::signal(SIGTTOU, previous);
}

}  // namespace host
