// A host's answer to UM_PROGRAM_STARTED: the module that started an outside
// transfer program waits on the semaphore until the program has ended. The
// program is a child of this process (the module started it), so it is
// reaped here. A program that could not be started (process 0) ends at once.
#pragma once

#include <functional>
#include <sys/types.h>

namespace xfer_host {

// How an outside program ended.
struct ProgramEnd {
    bool started = false;    // false: there was no program to wait for
    bool signalled = false;  // ended by a signal rather than by exiting
    int code = 0;            // its exit status, or the signal's number
};

// Returns at once; the semaphore is posted from a thread of its own when the
// program is gone. `ended`, when given, is called on that thread first, while
// the ended program is not reaped yet, so its process number cannot have
// gone to another process before `ended` has returned.
void WatchProgramEnd(pid_t pid, unsigned long semaphore, std::function<void(const ProgramEnd&)> ended = {});

}  // namespace xfer_host
