// Runs an outside transfer program for a module's request and waits for its
// end: started from an argument vector (never a shell) in the start
// directory, on the line it inherits (blocking while the program runs, as a
// terminal program expects it), with its output appended to a log in
// the session directory (KALTRIX_PIPE_DIR), unless the host answers
// UM_QUERY_PROGRAM_OUTPUT with a descriptor of its own for it; the host is told with
// UM_PROGRAM_STARTED (the process, 0 when it could not be started, and an
// event semaphore) and posts that semaphore when the program has ended. A
// request without a notify window is watched here instead, so the module
// never waits for ever. With a progress reader, the program's console is a
// pseudo-terminal of the module's, whose output is read as it comes into the
// progress as well as the log (program_output.h). Commands the program is to read
// before its command line come through a pipe it inherits, named as its first
// argument (/dev/fd/N); when they cannot be handed over the program is not
// started.
#pragma once

#include <cstdint>
#include <string>

#include "xfer/external/progress_reader.h"

namespace xfer_external {

struct ProgramRequest {
    std::string path;             // the program
    std::string command_line;     // split into its arguments
    std::string start_directory;  // empty: the host's current one
    int port = -1;                // the line, left open across the start
    std::string title;            // the program's window title
    std::string log_name;         // file name of the output log
    unsigned long notify_window = 0;
    ProgressReader* progress = nullptr;  // reads the program's output; null: not read
    std::string commands;  // what it reads first as a command file; empty: none
};

// Returns once the host has posted the semaphore.
void RunProgramAndWait(const ProgramRequest& request);

}  // namespace xfer_external
