/*
 * Runs Xvfb as a child process and reads from a pipe the display number it picked itself, so that
 * displays in use need not be known beforehand. The constructor waits for that number, and name_
 * stays empty if none comes. The destructor goes by pid_ instead, so a server that started but
 * never told its number is stopped too.
 */
#include "testsupport/virtual_display.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// How long Xvfb may take to say which display it took.
constexpr int StartMs = 10000;

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& size) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // Xvfb writes the number of the display it took to the descriptor that
    // -displayfd names, once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 3 lacks the close-on-exec flag of the pipe's own ends, so it survives
    // into Xvfb.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                     size,   "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(ready[0]);
        return;
    }
    std::string number;
    char c;
    // Our write end is closed by now, so if Xvfb dies early the read returns 0 instead of waiting
    // out StartMs.
    pollfd p{ready[0], POLLIN, 0};
    while (::poll(&p, 1, StartMs) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    bool reaped = false;
    // 100 tries 20 ms apart: about two seconds to leave before SIGKILL.
    for (int i = 0; i < 100 && !reaped; ++i) {
        reaped = ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (!reaped) ::usleep(20000);
    }
    if (!reaped) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace testsupport
