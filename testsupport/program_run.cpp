/*
 * Spawns a program with its streams on pipes or /dev/null, then loops over reading the pipes and
 * polling for its exit. Both pipes are read in the same loop, so a program that fills one while
 * the other is quiet does not block. The loop ends when the program has been reaped and the pipes
 * have closed, when the drain time after its end is over, or when the limit passes and it is
 * killed. Output read up to then is returned in each case.
 */
#include "testsupport/program_run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long output is still read after the program ended, for a child of it
// that holds the pipe.
constexpr auto kDrainAfterEnd = std::chrono::seconds(1);

// Reads what one end has; at its end (or an error) closes it and sets fd to -1.
void ReadSome(int& fd, std::string& into) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        // An interrupted read leaves the descriptor open for the next pass; the -1 set here is
        // what tells RunProgram's loop that this stream is finished.
        close(fd);
        fd = -1;
    }
}

// The test's environment with `changes` ("NAME=value") set or replaced.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string e = *entry;
        std::string name = e.substr(0, e.find('='));
        bool replaced = false;
        // Compares names only, so a change "PATH=/x" pushes out an inherited "PATH=/bin" and the
        // name does not appear twice.
        for (const std::string& c : changes) replaced = replaced || c.substr(0, c.find('=')) == name;
        if (!replaced) all.push_back(e);
    }
    all.insert(all.end(), changes.begin(), changes.end());
    return all;
}

}  // namespace

int ProgramResult::ExitCode() const { return finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

ProgramResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    ProgramResult result;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((options.captureOutput && pipe2(out, O_CLOEXEC) != 0) ||
        (options.captureError && pipe2(err, O_CLOEXEC) != 0)) {
        // The second pipe can fail after the first was made; the -1 entries mark what was never
        // opened.
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec, but the copy made by dup2 is not, so the program keeps just
    // its standard streams.
    if (options.captureOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (options.captureError)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment = ChangedEnvironment(options.environment);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the pipes would never report their end.
    for (int fd : {out[1], err[1]})
        if (fd >= 0) close(fd);
    // posix_spawnp returns an error number; the result then keeps finished false and ExitCode()
    // gives -1.
    if (spawned != 0) {
        for (int fd : {out[0], err[0]})
            if (fd >= 0) close(fd);
        return result;
    }

    const auto deadline = Clock::now() + options.limit;
    std::optional<Clock::time_point> ended;
    int status = 0;
    while (out[0] >= 0 || err[0] >= 0 || !ended) {
        pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        // poll passes over negative descriptors, so closed or uncaptured streams need no special
        // case, and the 5 ms time-out sets how often the exit is checked.
        poll(ends, 2, 5);
        if (ends[0].revents) ReadSome(out[0], result.out);
        if (ends[1].revents) ReadSome(err[0], result.err);
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
            ended = Clock::now();
            result.finished = true;
            result.status = status;
        }
        if (ended && Clock::now() > *ended + kDrainAfterEnd) break;
        if (!ended && Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed program without touching the result, so finished stays false and
            // status -1.
            waitpid(pid, &status, 0);
            break;
        }
    }
    for (int fd : {out[0], err[0]})
        if (fd >= 0) close(fd);
    return result;
}

}  // namespace testsupport
