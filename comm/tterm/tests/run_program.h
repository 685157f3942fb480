// Starting an outside program from a test (tmux, emubench, the terminal
// programs): an argument vector, no shell, standard output captured and the
// run bounded in time.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ProgramResult {
    bool finished = false;  // ended by itself within the limit
    int status = -1;        // as waitpid reports it
    std::string out;
    std::string err;  // standard error, when captured
};

// Runs argv with standard output captured (unless `capture` is off), for at
// most `limit`; a program still running then is killed. A program whose
// daemon may keep its standard output runs without capture, or the read
// would wait for the daemon's end. Standard error goes to /dev/null unless
// `captureErrors` is on.
inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                std::chrono::milliseconds limit = std::chrono::seconds(10),
                                bool capture = true, bool captureErrors = false) {
    ProgramResult result;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureErrors)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }
    auto drain = [](int from, std::string& into) {
        char buffer[4096];
        for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;)
            into.append(buffer, static_cast<std::size_t>(n));
    };
    std::thread reader(drain, out[0], std::ref(result.out));
    std::thread errorReader(drain, err[0], std::ref(result.err));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            reader.join();
            errorReader.join();
            close(out[0]);
            close(err[0]);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    errorReader.join();
    close(out[0]);
    close(err[0]);
    result.finished = true;
    result.status = status;
    return result;
}
