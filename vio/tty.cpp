#include "vio/tty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace tty {
namespace {

// Everything the session may have turned on, switched off again; each part is
// harmless when it was never on.
constexpr char kLeave[] =
    "\x1b[?1002l\x1b[?1006l\x1b[?1000l"  // mouse reports
    "\x1b[?2004l"                        // bracketed paste
    "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h"   // colours, cursor shape and visibility, margins
    "\x1b[?1049l";                       // back to the normal screen and its cursor
// Pastes come bracketed, so their text is told from typed keys.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?2004h\x1b[0m\x1b[2J\x1b[H";

struct termios savedModes;
volatile sig_atomic_t inputTaken = 0;
volatile sig_atomic_t outputTaken = 0;
volatile sig_atomic_t entered = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreAndRaise(int sig) {
    Leave();
    std::signal(sig, SIG_DFL);
    raise(sig);
}

void RawWrite(const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, data, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void Enter() {
    if (entered) return;
    entered = 1;
    if (InputIsTerminal() && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
        struct termios raw = savedModes;
        // Binary keyboard: Ctrl+C, Ctrl+S, Ctrl+Z and the rest arrive as keys.
        raw.c_iflag &=
            ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) inputTaken = 1;  // typeahead is kept
    }
    if (OutputIsTerminal()) {
        RawWrite(kEnter, sizeof kEnter - 1);
        outputTaken = 1;
    }
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
}

void Leave() {
    if (outputTaken) {
        outputTaken = 0;
        RawWrite(kLeave, sizeof kLeave - 1);
    }
    if (inputTaken) {
        inputTaken = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    }
}

void WriteAll(const char* data, std::size_t length) {
    if (outputTaken) RawWrite(data, length);
}

}  // namespace tty
