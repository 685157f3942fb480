// A host's answer to UM_PROGRAM_STARTED: the module that started an outside
// transfer program waits on the semaphore until the program has ended. The
// program is a child of this process (the module started it), so it is
// reaped here. A program that could not be started (process 0) ends at once.
#pragma once

#include <sys/types.h>

namespace xfer_host {

// Returns at once; the semaphore is posted from a thread of its own when the
// program is gone.
void WatchProgramEnd(pid_t pid, unsigned long semaphore);

}  // namespace xfer_host
