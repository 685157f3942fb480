#include "xfer/program_end/program_end_watch.h"

#include "corelib/semaphore.h"

#include <cerrno>
#include <sys/wait.h>
#include <thread>

namespace xfer_host {

namespace {

void Reap(pid_t pid) {
    if (pid <= 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

void WatchProgramEnd(pid_t pid, unsigned long semaphore) {
    std::thread([pid, semaphore] {
        Reap(pid);
        corelib::PostEventSem(semaphore);
    }).detach();
}

}  // namespace xfer_host
