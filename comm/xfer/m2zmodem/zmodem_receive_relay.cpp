/*
 * Runs rz on pipes between itself and the line, and cuts off its output after the first ZFIN
 * header. ZfinWatch finds that header in the byte stream, and RunZmodemReceive acts on it by
 * giving rz the closing "OO", shutting its input and reading the line no more. Later output of rz
 * is still read but thrown away, so it can finish without blocking on a full pipe. The terminal
 * modes saved at the start return once rz has ended.
 */
#include "xfer/m2zmodem/zmodem_receive_relay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace m2zmodem {

namespace {

// A hex header's start, type 08 (ZFIN).
const std::string ZfinStart =
    "\x18"
    "B08";

bool WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 1000);
            continue;
        }
        // A write that fails for another reason, such as a closed pipe, gives up at once; part of
        // the data may already be out.
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

volatile sig_atomic_t receiver = 0;

// Stopping the relay stops rz.
void PassStop(int signalNumber) {
    if (receiver > 0) kill(receiver, signalNumber);
}

}  // namespace

// The state lives in members because a header can be split between reads. If one piece ends in
// "\x18B" and the next starts with "08", the match is completed in the second.
std::size_t ZfinWatch::Pass(const char* data, std::size_t length) {
    if (sent_) return 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (inZfin_) {
            // The header is let through up to its line feed, which may carry the high bit (0x8a).
            // The returned count includes that byte and leaves out what follows it.
            if (c == '\n' || c == '\x8a') {
                sent_ = true;
                return i + 1;
            }
            continue;
        }
        recent_ += c;
        // A window of the last four bytes is enough to compare with the four-byte start, whatever
        // came before it.
        if (recent_.size() > ZfinStart.size()) recent_.erase(0, recent_.size() - ZfinStart.size());
        inZfin_ = recent_ == ZfinStart;
    }
    return length;
}

int RunZmodemReceive(const std::string& program, char* const argv[], int line) {
    int toRz[2], fromRz[2];
    if (pipe(toRz) != 0 || pipe(fromRz) != 0) return 127;
    termios saved{};
    const bool tty = tcgetattr(line, &saved) == 0;
    if (tty) {
        termios raw = saved;
        // File data is binary, so the terminal must not echo it, translate line ends or turn
        // control bytes into signals.
        cfmakeraw(&raw);
        tcsetattr(line, TCSANOW, &raw);
    }
    pid_t rz = fork();
    if (rz == 0) {
        // A relay killed outright takes rz with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(toRz[0], STDIN_FILENO);
        dup2(fromRz[1], STDOUT_FILENO);
        close(toRz[0]);
        // rz must not hold the writing end of its own input, or closing it in the relay would not
        // be seen as the end.
        close(toRz[1]);
        close(fromRz[0]);
        close(fromRz[1]);
        close(line);
        // On success this does not return; otherwise the child leaves with 127, the same code as
        // for a failed pipe or fork.
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(toRz[0]);
    close(fromRz[1]);
    signal(SIGPIPE, SIG_IGN);
    receiver = rz;
    for (int stop : {SIGTERM, SIGINT, SIGHUP}) signal(stop, PassStop);
    int rzInput = rz > 0 ? toRz[1] : -1;
    // With no child the loop is skipped and rzInput stays -1, so this end has to be closed here.
    if (rz < 0) close(toRz[1]);
    ZfinWatch zfin;
    char buffer[65536];
    bool lineOpen = true;
    while (rz > 0) {
        pollfd fds[2] = {{fromRz[0], POLLIN, 0}, {lineOpen && rzInput >= 0 ? line : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            // A stop signal that was passed on to rz interrupts poll; the relay keeps going until
            // rz closes its output.
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) {
            ssize_t n = read(line, buffer, sizeof buffer);
            if (n > 0) {
                if (!WriteAll(rzInput, buffer, static_cast<std::size_t>(n))) lineOpen = false;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                lineOpen = false;
                close(rzInput);
                rzInput = -1;
            }
        }
        if (fds[0].revents) {
            ssize_t n = read(fromRz[0], buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n < 0) continue;
            const bool before = zfin.Sent();
            std::size_t pass = zfin.Pass(buffer, static_cast<std::size_t>(n));
            if (pass > 0) WriteAll(line, buffer, pass);
            // Comparing the state before and after Pass picks out the one read in which the ZFIN
            // was completed. The header has already been written to the line at this point.
            if (!before && zfin.Sent() && rzInput >= 0) {
                // rz's session is over: it is told the sender's "OO" (lrzsz's
                // sz on a pseudo-terminal sends none that arrives), and the
                // line's next bytes are the session's.
                WriteAll(rzInput, "OO", 2);
                // rz finds the end of its input after the two bytes, and the negative descriptor
                // takes the line out of the next poll.
                close(rzInput);
                rzInput = -1;
            }
        }
    }
    if (rzInput >= 0) close(rzInput);
    close(fromRz[0]);
    int status = 0;
    if (rz > 0) {
        // A signal can interrupt the wait; trying again makes sure the status is rz's own and no
        // zombie is left.
        while (waitpid(rz, &status, 0) < 0 && errno == EINTR) {}
    }
    if (tty) tcsetattr(line, TCSANOW, &saved);
    if (rz < 0) return 127;
    // An exit code is handed on as it is; death by SIGKILL, signal 9, becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace m2zmodem
