/*
 * Runs one script under a time limit and gives back its exit code, output, error text and
 * processor time. RunScript puts the script in a temporary directory, builds the command line and
 * starts the child on one side of a socket pair. ReadToEnd drains the other side first, and then
 * the child is waited for, both against the same deadline.
 */
#include "script_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace {

// Reads fd to its end, or until the deadline.
void ReadToEnd(int fd, std::chrono::steady_clock::time_point deadline, std::string& text) {
    char buffer[65536];
    for (;;) {
        // The time left is worked out anew on each pass, so output that trickles in cannot stretch
        // the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::vector<std::string> LinePeer(const std::string& mode) {
    return {testsupport::Bin("host_line_peer"), mode};
}

ScriptResult RunScript(const ScriptRun& run) {
    testsupport::TempDir directory("kaltrix-script");
    std::string file = (directory / "script.rex").string();
    std::ofstream(file) << run.script;
    // env takes the NAME=value words that stand before the program, sets them and then runs
    // kaltrix.
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : run.environment) argv.push_back(entry);
    argv.insert(argv.end(), {testsupport::Bin("kaltrix"), "--term", "none", "--script", file});
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    argv.push_back("--exec");
    argv.insert(argv.end(), run.farEnd.begin(), run.farEnd.end());

    int sides[2];
    ScriptResult result;
    // On failure the caller gets the defaults: not finished, exit code -1.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sides) != 0) return result;
    testsupport::ChildOptions options;
    options.cwd = directory.path().string();
    options.log = (directory / "stderr").string();
    options.lineFd = sides[1];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.limitMs);
    {
        testsupport::Child kaltrix(argv, options);
        // With this copy left open, reading sides[0] would not see the end when the child exits.
        close(sides[1]);
        if (!run.input.empty()) [[maybe_unused]]
            ssize_t n = write(sides[0], run.input.data(), run.input.size());
        // Output that ends sooner brings the signal forward; the read after it appends to the same
        // text.
        if (run.interruptAfterMs >= 0) {
            ReadToEnd(sides[0],
                      std::chrono::steady_clock::now() + std::chrono::milliseconds(run.interruptAfterMs),
                      result.out);
            kaltrix.Signal(SIGINT);
        } else {
            // Closing only the sending half ends the child's input and still lets its output come
            // back.
            shutdown(sides[0], SHUT_WR);
        }
        ReadToEnd(sides[0], deadline, result.out);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        result.finished = kaltrix.Wait(static_cast<int>(std::max<long long>(left.count(), 0)), result.exitCode);
        result.cpuSeconds = kaltrix.CpuSeconds();
    }
    close(sides[0]);
    // The log lies in the temporary directory, so it is read before that goes at return.
    std::ifstream err(options.log);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}
