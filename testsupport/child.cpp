/*
 * Forks a program into its own process group, rewires its descriptors before exec, and watches its
 * end through a pidfd so that waiting can be bounded in time. The first successful Wait reaps the
 * program and keeps its status and processor time, which later calls repeat. The reaped flag also
 * keeps Signal from addressing a pid already collected and spares the destructor a second waitpid.
 */
#include "testsupport/child.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Parent and child both set the group, so it is there whichever of them runs first.
        setpgid(0, 0);
        if (options.lineFd >= 0) {
            dup2(options.lineFd, 0);
            dup2(options.lineFd, 1);
        }
        if (options.passFd == 3)
            fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
        else if (options.passFd >= 0)
            dup2(options.passFd, 3);
        int log =
            open(options.log.empty() ? "/dev/null" : options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, 2);
        // Nothing else of the test may keep a line open in the peer.
        syscall(SYS_close_range, options.passFd >= 0 ? 4 : 3, ~0U, 0);
        // _exit skips the exit handlers and buffered output that fork copied from the test; 126
        // tells a failed chdir from a failed exec (127).
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.fileSizeLimit) {
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // An ignored signal stays ignored across exec, so the default is restored for the program.
        signal(SIGPIPE, SIG_DFL);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid_ > 0) {
        setpgid(pid_, pid_);
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
}

Child::~Child() {
    if (pid_ > 0 && !reaped_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pid_ > 0) kill(-pid_, SIGKILL);  // anything the program left in its group
    if (pidfd_ >= 0) close(pidfd_);
}

bool Child::Wait(int timeoutMs, int& status) {
    if (pid_ <= 0) return false;
    if (!reaped_) {
        pollfd p{pidfd_, POLLIN, 0};
        if (pidfd_ >= 0 && poll(&p, 1, timeoutMs) <= 0) return false;
        int raw = 0;
        rusage usage{};
        if (wait4(pid_, &raw, 0, &usage) != pid_) return false;
        reaped_ = true;
        cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        // An exit with code 3 gives 3; an end by SIGKILL (9) gives 137.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    status = status_;
    return true;
}

void Child::Signal(int signal) {
    if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

// Signal 0 only probes; EPERM means that the process exists, so only ESRCH counts as gone.
bool ProcessGone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace testsupport
