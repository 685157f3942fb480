#include "xfer/external/program_run.h"

#include "corelib/semaphore.h"
#include "window/window.h"
#include "xfer/external/argument_splitter.h"
#include "xfer/program_end/program_end_watch.h"
#include "xfer/protocol_module.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace xfer_external {

namespace {

// Standard output and error of the program: the session's log, else nowhere.
int OpenLog(const std::string& log_name) {
    const char* directory = std::getenv("KALTRIX_PIPE_DIR");
    if (directory != nullptr && directory[0] != '\0') {
        const std::string path = std::string(directory) + "/" + log_name;
        const int log = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (log >= 0) return log;
    }
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// The process, or 0 when none was made. Everything the child needs is made
// before the fork: the child only changes directory, arranges descriptors
// and calls exec.
pid_t StartProgram(const ProgramRequest& request) {
    std::vector<std::string> words = SplitArguments(request.command_line);
    words.insert(words.begin(), request.path);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int log = OpenLog(request.log_name);
    const char* directory = request.start_directory.empty() ? nullptr : request.start_directory.c_str();

    const pid_t pid = fork();
    if (pid == 0) {
        if (directory != nullptr && chdir(directory) != 0) _exit(127);
        if (input >= 0) dup2(input, STDIN_FILENO);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        if (request.port > STDERR_FILENO) fcntl(request.port, F_SETFD, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (input >= 0) close(input);
    if (log >= 0) close(log);
    return pid > 0 ? pid : 0;
}

}  // namespace

void RunProgramAndWait(const ProgramRequest& request) {
    unsigned long semaphore = 0;
    if (corelib::CreateEventSem(nullptr, &semaphore, 0, false) != 0) return;
    const pid_t pid = StartProgram(request);
    // A host without a window to tell leaves the program's end to us.
    if (request.notify_window == 0)
        xfer_host::WatchProgramEnd(pid, semaphore);
    else
        winlib::SendMsg(request.notify_window, UM_PROGRAM_STARTED, static_cast<winlib::MPARAM>(pid),
                        static_cast<winlib::MPARAM>(semaphore));
    corelib::WaitEventSem(semaphore, SEM_INDEFINITE_WAIT);
    corelib::CloseEventSem(semaphore);
}

}  // namespace xfer_external
