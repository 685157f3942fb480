#include "xfer/external/program_run.h"

#include "corelib/semaphore.h"
#include "window/window.h"
#include "xfer/external/argument_splitter.h"
#include "xfer/external/program_output.h"
#include "xfer/program_end/program_end_watch.h"
#include "xfer/protocol_module.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <memory>
#include <sys/ioctl.h>
#include <sys/wait.h>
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

// In the child: tells the parent why the program did not start, and ends.
[[noreturn]] void FailStart(int report) {
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

// The commands a program reads first, from a pipe it inherits and opens
// by its /dev/fd name: nothing of them is left anywhere once it has read
// them, whatever becomes of the program or of us.
class CommandPipe {
public:
    explicit CommandPipe(const std::string& text) {
        if (text.empty() || text.size() > PIPE_BUF) return;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        const bool written = write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(ends[1]);
        // Above the standard streams, which the child replaces.
        read_ = written ? fcntl(ends[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : -1;
        close(ends[0]);
    }
    ~CommandPipe() {
        if (read_ >= 0) close(read_);
    }
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;
    int Descriptor() const { return read_; }
    std::string Name() const { return read_ >= 0 ? "/dev/fd/" + std::to_string(read_) : ""; }

private:
    int read_ = -1;
};

// Where the program's standard streams go: its input (-1: /dev/null),
// its output and error, and whether it leads a session of its own with its
// input as the controlling terminal.
struct ProgramStreams {
    int input = -1;
    int output = -1;
    bool ownSession = false;
};

// The process, or 0 when none was made or its program could not be started
// (then the reason is in its output). Everything the child needs is made
// before the fork: the child only changes directory, arranges descriptors
// and calls exec. The parent learns of the exec through a pipe that the exec
// closes. The commands' pipe, when there is one, is passed on and named
// before the command line's words.
pid_t StartProgram(const ProgramRequest& request, const ProgramStreams& streams, const CommandPipe& commands) {
    std::vector<std::string> words = SplitArguments(request.command_line);
    if (commands.Descriptor() >= 0) words.insert(words.begin(), commands.Name());
    words.insert(words.begin(), request.path);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int input = streams.input >= 0 ? streams.input : nothing;
    const char* directory = request.start_directory.empty() ? nullptr : request.start_directory.c_str();

    pid_t pid = fork();
    if (pid == 0) {
        // A host blocks or ignores signals it takes in its own way; the
        // program starts with none of that, so it can be stopped.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        if (streams.ownSession && (setsid() < 0 || ioctl(input, TIOCSCTTY, 0) != 0)) FailStart(report[1]);
        if (directory != nullptr && chdir(directory) != 0) FailStart(report[1]);
        if (input >= 0) dup2(input, STDIN_FILENO);
        if (streams.output >= 0) {
            dup2(streams.output, STDOUT_FILENO);
            dup2(streams.output, STDERR_FILENO);
        }
        if (request.port > STDERR_FILENO) fcntl(request.port, F_SETFD, 0);
        if (commands.Descriptor() >= 0) fcntl(commands.Descriptor(), F_SETFD, 0);
        execv(argv[0], argv.data());
        FailStart(report[1]);
    }
    close(report[1]);
    int error = 0;
    ssize_t got = 0;
    while (pid > 0 && (got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    if (pid > 0 && got > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        const std::string line = "cannot start " + request.path +
                                 (directory != nullptr ? std::string(" in ") + directory : "") + ": " +
                                 std::strerror(error) + "\n";
        if (streams.output >= 0) (void)!write(streams.output, line.data(), line.size());
        pid = 0;
    }
    if (nothing >= 0) close(nothing);
    return pid > 0 ? pid : 0;
}

// The outside program reads and writes the line as a terminal program
// does, waiting for each read; the host's descriptor may be non-blocking,
// and the program shares that state with it, so it is cleared for the
// program's run and given back afterwards.
class BlockingLine {
public:
    explicit BlockingLine(int port) : port_(port), flags_(port >= 0 ? fcntl(port, F_GETFL) : -1) {
        if (flags_ >= 0 && (flags_ & O_NONBLOCK)) fcntl(port_, F_SETFL, flags_ & ~O_NONBLOCK);
    }
    ~BlockingLine() {
        if (flags_ >= 0 && (flags_ & O_NONBLOCK)) fcntl(port_, F_SETFL, flags_);
    }
    BlockingLine(const BlockingLine&) = delete;
    BlockingLine& operator=(const BlockingLine&) = delete;

private:
    int port_;
    int flags_;
};

// The host's descriptor for the program's output, or -1.
int HostOutput(const ProgramRequest& request) {
    if (request.notify_window == 0) return -1;
    const winlib::MRESULT answer = winlib::SendMsg(request.notify_window, UM_QUERY_PROGRAM_OUTPUT,
                                                   winlib::ParamFromPointer(request.title.c_str()),
                                                   winlib::ParamFromPointer(request.log_name.c_str()));
    return answer > 0 ? static_cast<int>(answer - 1) : -1;
}

}  // namespace

void RunProgramAndWait(const ProgramRequest& request) {
    unsigned long semaphore = 0;
    if (corelib::CreateEventSem(nullptr, &semaphore, 0, false) != 0) return;
    BlockingLine line(request.port);
    const int hostOutput = HostOutput(request);
    const int destination = hostOutput >= 0 ? hostOutput : OpenLog(request.log_name);
    std::unique_ptr<ProgramOutput> output =
        request.progress != nullptr ? ProgramOutput::Open(destination, *request.progress) : nullptr;
    ProgramStreams streams{.output = destination};
    if (output != nullptr) streams = {output->ProgramEnd(), output->ProgramEnd(), true};
    // The program's commands are part of its run (a download's settings
    // among them): without them it does not start.
    const CommandPipe commands(request.commands);
    pid_t pid = 0;
    if (request.commands.empty() || commands.Descriptor() >= 0) {
        pid = StartProgram(request, streams, commands);
    } else if (streams.output >= 0) {
        const std::string line = "cannot start " + request.path + ": its commands cannot be handed over\n";
        (void)!write(streams.output, line.data(), line.size());
    }
    if (output != nullptr)
        output->ProgramStarted();
    else if (destination >= 0)
        close(destination);
    // A host without a window to tell leaves the program's end to us.
    if (request.notify_window == 0)
        xfer_host::WatchProgramEnd(pid, semaphore);
    else
        winlib::SendMsg(request.notify_window, UM_PROGRAM_STARTED, static_cast<winlib::MPARAM>(pid),
                        static_cast<winlib::MPARAM>(semaphore));
    corelib::WaitEventSem(semaphore, SEM_INDEFINITE_WAIT);
    corelib::CloseEventSem(semaphore);
    if (output != nullptr) output->Finish();
}

}  // namespace xfer_external
