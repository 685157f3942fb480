/*
 * Starts a program with posix_spawnp and sees it to its end. Spawn builds the argument and
 * environment arrays, then the attributes and file actions the child goes through before it runs.
 * Reap collects the exit status without blocking, WaitFor polls it, and Stop builds on both to
 * climb from waiting to SIGTERM to SIGKILL. The shared pid_, ended_ and ownGroup_ decide whether
 * there is something to wait for and whether a signal goes to the whole group.
 */
#include "host/session/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace host {

namespace {

// A trailing * matches by prefix, so "LC_*" takes LC_ALL; a lone * takes every name.
bool Names(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

std::vector<std::string> MergedEnvironment(const ChildProcess::Setup& setup) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        // Comparing with the '=' included keeps PATH from being dropped for an entry such as
        // PATHEXT=x.
        for (const std::string& e : setup.environment)
            dropped = dropped || e.compare(0, name.size() + 1, name + "=") == 0;
        for (const std::string& pattern : setup.removed) dropped = dropped || Names(pattern, name);
        if (!dropped) merged.push_back(std::move(text));
    }
    merged.insert(merged.end(), setup.environment.begin(), setup.environment.end());
    return merged;
}

// The pointers lead into the strings, which must stay alive and unchanged until the spawn; the
// closing null ends the array.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(0); }

int ChildProcess::Spawn(const Setup& setup) {
    if (setup.argv.empty()) return EINVAL;
    std::vector<std::string> argv = setup.argv;
    std::vector<std::string> environment = MergedEnvironment(setup);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(environment);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    if (!setup.controllingTty.empty()) {
        // After setsid the first tty the child opens becomes its controlling
        // terminal; glibc runs setsid before the file actions.
        flags |= POSIX_SPAWN_SETSID;
        posix_spawn_file_actions_addopen(&actions, 0, setup.controllingTty.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    }
    if (setup.detached && setup.controllingTty.empty()) {
        flags |= POSIX_SPAWN_SETSID;
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
        if (setup.output >= 0)
            posix_spawn_file_actions_adddup2(&actions, setup.output, 1);
        else
            posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    }
    // File actions run in the order added, so this comes last: setup.output has to be open still
    // when it is copied to 1.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attributes, flags);

    int rc =
        posix_spawnp(&pid_, argv[0].c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        pid_ = -1;
        return rc;
    }
    ended_ = false;
    ownGroup_ = !setup.controllingTty.empty() || setup.detached;
    return 0;
}

bool ChildProcess::Reap() {
    if (pid_ <= 0) return true;
    if (ended_) return true;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to collect; the end is then recorded with status 0,
    // which reads as a clean exit.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        ended_ = true;
        status_ = r == pid_ ? status : 0;
    }
    return ended_;
}

bool ChildProcess::WaitFor(int timeoutMs) {
    // The end is checked before the time, so a timeout of 0 still looks once. With 25 it looks
    // after 0, 10, 20 and 30 ms of sleep, then gives up.
    for (int waited = 0; !Reap(); waited += 10) {
        if (waited >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChildProcess::Signal(int signalNumber) {
    if (pid_ <= 0) return;
    if (ownGroup_) kill(-pid_, signalNumber);
    if (!ended_) kill(pid_, signalNumber);
}

void ChildProcess::Stop(int graceMs) {
    if (pid_ <= 0) return;
    // With a grace of 0, as from the destructor, a running child gets SIGTERM at once, and the two
    // later waits can hold the caller for about 7 seconds.
    if (!WaitFor(graceMs)) {
        Signal(SIGTERM);
        if (!WaitFor(2000)) {
            Signal(SIGKILL);
            WaitFor(5000);
        }
    }
    // What the session leader left behind on its terminal goes with it.
    if (ownGroup_) kill(-pid_, SIGKILL);
}

bool ChildProcess::ExitedCleanly() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

// Call it once Reap has returned true: until then status_ holds no result of this child.
std::string ChildProcess::DescribeEnd() const {
    if (WIFSIGNALED(status_)) {
        int s = WTERMSIG(status_);
        return "signal " + std::to_string(s) + " (" + strsignal(s) + ")";
    }
    return "exit code " + std::to_string(WEXITSTATUS(status_));
}

}  // namespace host
