/*
 * Runs a program on two pipes and copies bytes between them and the line in a single poll loop.
 * Everything the program writes passes through the SessionEnd object, which decides how much of it
 * reaches the line and when the session is over. From then on the line is no longer read, but the
 * program's output is drained until it closes. The line's modes are put back only after the
 * program has been waited for. The process's signal handling is changed and stays so after the
 * return.
 */
#include "xfer/m2zmodem/program_relay.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace m2zmodem {

namespace {

bool WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        // A non-blocking descriptor can be full for a while. The wait is limited to a second, and
        // the write is then tried again whatever poll returned.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 1000);
            continue;
        }
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// Holds the program's process id for the signal handler, which takes no arguments of its own,
// hence the type.
volatile sig_atomic_t running = 0;

// Stopping the relay stops the program.
void PassStop(int signalNumber) {
    // The test matters because kill with 0 would signal the whole process group, and with -1 every
    // process it may reach.
    if (running > 0) kill(running, signalNumber);
}

}  // namespace

PseudoTerminalSide SideOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return PseudoTerminalSide::None;
    const unsigned kind = major(st.st_rdev);
    if (kind == 5 && minor(st.st_rdev) == 2) return PseudoTerminalSide::Master;
    // Linux gives the slaves of Unix 98 pseudo-terminals the majors 136 to 143; 5:2 above is
    // /dev/ptmx.
    if (kind >= 136 && kind <= 143) return PseudoTerminalSide::Slave;
    return PseudoTerminalSide::None;
}

int RunBehindRelay(const std::string& program, char* const argv[], int line, SessionEnd& end) {
    int toProgram[2], fromProgram[2];
    if (pipe(toProgram) != 0 || pipe(fromProgram) != 0) return 127;
    // The program cannot set the modes of a line it does not hold. A
    // pseudo-terminal's master has none of its own: its modes are the far
    // program's, which sets them itself.
    termios saved{};
    const bool tty = SideOf(line) != PseudoTerminalSide::Master && tcgetattr(line, &saved) == 0;
    if (tty) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(line, TCSANOW, &raw);
    }
    pid_t child = fork();
    if (child == 0) {
        // A relay killed outright takes the program with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(toProgram[0], STDIN_FILENO);
        dup2(fromProgram[1], STDOUT_FILENO);
        close(toProgram[0]);
        // If the program kept this write end of its own input, it would never see the end of that
        // input.
        close(toProgram[1]);
        close(fromProgram[0]);
        close(fromProgram[1]);
        close(line);
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(toProgram[0]);
    // Without this the relay would hold a writer itself, and the read that ends the loop would
    // never return 0.
    close(fromProgram[1]);
    // Set after the fork, so the program does not inherit it. In the relay, a write to a program
    // that has gone now fails with an error instead of killing the relay.
    signal(SIGPIPE, SIG_IGN);
    running = child;
    for (int stop : {SIGTERM, SIGINT, SIGHUP}) signal(stop, PassStop);
    int programInput = child > 0 ? toProgram[1] : -1;
    if (child < 0) close(toProgram[1]);
    char buffer[65536];
    bool lineOpen = true;
    while (child > 0) {
        // poll passes over a negative descriptor, so the line drops out once it has closed or the
        // program's input is shut.
        pollfd fds[2] = {{fromProgram[0], POLLIN, 0}, {lineOpen && programInput >= 0 ? line : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) {
            ssize_t n = read(line, buffer, sizeof buffer);
            if (n > 0) {
                // A failed write only stops the reading of the line; the loop goes on, so what the
                // program still has to say gets through.
                if (!WriteAll(programInput, buffer, static_cast<std::size_t>(n))) lineOpen = false;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                lineOpen = false;
                close(programInput);
                programInput = -1;
            }
        }
        if (fds[0].revents) {
            ssize_t n = read(fromProgram[0], buffer, sizeof buffer);
            // The usual way out: the program, and whatever inherited its output, has closed the
            // pipe.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n < 0) continue;
            std::size_t pass = end.Pass(buffer, static_cast<std::size_t>(n));
            if (pass > 0) WriteAll(line, buffer, pass);
            // The program's last permitted bytes have gone to the line by now. Setting
            // programInput to -1 below makes this happen once, though Reached may stay true.
            if (end.Reached() && programInput >= 0) {
                // The program's session is over: it is told what the far end
                // would have said, and the line's next bytes are the session's.
                const std::string_view answer = end.Answer();
                WriteAll(programInput, answer.data(), answer.size());
                close(programInput);
                programInput = -1;
            }
        }
    }
    if (programInput >= 0) close(programInput);
    close(fromProgram[0]);
    int status = 0;
    if (child > 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    if (tty) tcsetattr(line, TCSANOW, &saved);
    if (child < 0) return 127;
    // A program ended by SIGTERM, signal 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace m2zmodem
