// A program started from a test in a process group of its own, on a line
// the test hands it; whatever it leaves running is killed with it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ChildOptions {
    std::string cwd;
    std::string log;  // standard error goes here
    int lineFd = -1;  // becomes standard input and output
    int passFd = -1;  // passed on as descriptor 3
    uint64_t fileSizeLimit = 0;
};

// The destructor kills the group and reaps the program.
class Child {
public:
    Child(const std::vector<std::string>& argv, const ChildOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True when the program ended within timeoutMs; status is its exit code
    // (128 + signal when killed).
    bool Wait(int timeoutMs, int& status);
    void Signal(int signal);
    pid_t pid() const { return pid_; }
    // User and system time of the ended program.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    double cpuSeconds_ = 0;
};

// No process has this id (an unreaped zombie still has it).
bool ProcessGone(pid_t pid);

}  // namespace testsupport
