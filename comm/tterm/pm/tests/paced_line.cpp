// Runs a program on a pseudo-terminal of its own and carries the bytes
// between it and this program's terminal at most N bytes a second each way,
// so that a test can watch a transfer while it runs:
//   termpm_paced_line 200000 sz board.bin
// Ends with the program's exit code.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "testsupport/noisy_relay.h"
#include "testsupport/pty_pair.h"

int main(int argc, char** argv) {
    const long perSecond = argc >= 3 ? std::atol(argv[1]) : 0;
    if (perSecond <= 0) return 2;
    testsupport::PtyPair pair;
    if (pair.master() < 0) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        setsid();
        ioctl(pair.slave(), TIOCSCTTY, 0);
        for (int fd : {0, 1, 2}) dup2(pair.slave(), fd);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    pair.CloseSlave();
    termios saved{};
    const bool onTerminal = tcgetattr(0, &saved) == 0;
    if (onTerminal) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    // The relay makes the terminal non-blocking; the programs that read it
    // after this one expect it as it was.
    const int flags = fcntl(0, F_GETFL);
    int status = 0;
    {
        testsupport::NoisyRelay relay(0, pair.master(), 0, 0, 1, static_cast<std::uint32_t>(perSecond));
        waitpid(child, &status, 0);
        // What the program wrote last is still on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    fcntl(0, F_SETFL, flags);
    if (onTerminal) tcsetattr(0, TCSANOW, &saved);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
