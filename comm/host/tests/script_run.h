// One kaltrix --term none run of a REXX script against a far-end program on its
// pseudo-terminal line: the script's text is written to a file of the test's
// own, standard input is what the test gives (then its end), and standard
// output and error are captured. Shared by the script tests and the script
// benchmark.
#pragma once

#include <string>
#include <vector>

struct ScriptRun {
    std::string script;                      // the REXX source
    std::vector<std::string> arguments;      // after --script FILE
    std::vector<std::string> farEnd;         // the --exec words
    std::string input{};                     // standard input
    std::vector<std::string> environment{};  // NAME=value set for kaltrix
    int limitMs = 30000;
    int interruptAfterMs = -1;  // SIGINT to kaltrix then, when not -1; the input then never ends
};

struct ScriptResult {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
    double cpuSeconds = 0;
};

ScriptResult RunScript(const ScriptRun& run);

// The far end that line_peer.cpp is, in one of its modes.
std::vector<std::string> LinePeer(const std::string& mode);
