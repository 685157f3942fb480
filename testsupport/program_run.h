// Running an outside program from a test (tmux, the build's tools, the
// terminal programs) to its end: an argument vector looked up on PATH, no
// shell, standard input from /dev/null, its output captured and the run
// bounded in time.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
    std::filesystem::path cwd{};  // empty: the test's own
    std::chrono::milliseconds limit = std::chrono::seconds(10);
    // Off for a program whose daemon keeps its standard output open (a
    // capture reads on for a second after the program ended); that output
    // goes to /dev/null.
    bool captureOutput = true;
    bool captureError = false;  // off: standard error goes to /dev/null
    // "NAME=value" entries set (or replaced) in the program's environment.
    std::vector<std::string> environment{};
};

struct ProgramResult {
    bool finished = false;  // ended by itself within the limit
    int status = -1;        // as waitpid reports it
    std::string out;
    std::string err;

    // The exit code, or -1 when the program did not exit by itself in time.
    int ExitCode() const;
};

// A program still running at the limit is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace testsupport
