// A program the host starts and must not leave behind: the terminal program,
// the program on a pseudo-terminal line, a call of the dialing directory. Started with an argument vector
// (never a shell), with the host's signal mask and dispositions reset and none
// of the host's descriptors beyond 0-2; ended politely, then by force.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

class ChildProcess {
public:
    struct Setup {
        std::vector<std::string> argv;         // argv[0] is looked up on PATH unless it holds a '/'
        std::vector<std::string> environment;  // NAME=value entries added to (or replacing in) ours
        std::vector<std::string> removed;      // names taken out of ours; PREFIX_* takes all so named
        std::string controllingTty;            // set: a session of its own with this tty as 0, 1 and 2
        // A session of its own without a terminal, away from ours: 0 and 2
        // on /dev/null, 1 on `output` (/dev/null when it is -1).
        bool detached = false;
        int output = -1;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // 0, or the errno of the failed start.
    int Spawn(const Setup& setup);

    pid_t Pid() const { return pid_; }
    // Collects the exit status if it has ended; true once it has.
    bool Reap();
    // Waits up to timeoutMs for the end.
    bool WaitFor(int timeoutMs);
    // Ends it: graceMs to go by itself, then SIGTERM, then SIGKILL.
    void Stop(int graceMs);
    void Signal(int signalNumber);
    // Forgets the child without ending it: a detached one that is to go on
    // after us (init reaps it then).
    void Release() { pid_ = -1; }

    bool ExitedCleanly() const;
    // "exit code 3", "signal 9 (Killed)".
    std::string DescribeEnd() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    bool ownGroup_ = false;  // leads its own session: signals go to the whole group
    int status_ = 0;
};

}  // namespace host
