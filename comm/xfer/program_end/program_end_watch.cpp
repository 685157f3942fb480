/*
 * Follows a child process on a detached thread: sees its end while it is still a zombie, runs the
 * callback, reaps it and posts the semaphore last.
 */
#include "xfer/program_end/program_end_watch.h"

#include "corelib/semaphore.h"

#include <cerrno>
#include <sys/wait.h>
#include <thread>

namespace xfer_host {

namespace {

// Waits for the program's end and leaves it unreaped.
ProgramEnd AwaitEnd(pid_t pid) {
    ProgramEnd end;
    if (pid <= 0) return end;
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) return end;
    end.started = true;
    // si_status holds the exit status for CLD_EXITED and the signal's number otherwise: a child
    // killed by signal 9 gives signalled true and code 9.
    end.signalled = info.si_code != CLD_EXITED;
    end.code = info.si_status;
    return end;
}

void Reap(pid_t pid) {
    if (pid <= 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

void WatchProgramEnd(pid_t pid, unsigned long semaphore, std::function<void(const ProgramEnd&)> ended) {
    std::thread([pid, semaphore, ended = std::move(ended)] {
        const ProgramEnd end = AwaitEnd(pid);
        if (ended) ended(end);
        Reap(pid);
        corelib::PostEventSem(semaphore);
    }).detach();
}

}  // namespace xfer_host
