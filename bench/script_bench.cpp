// script_bench [LINES]: kaltrix --term none runs a script that sends LINES
// numbered lines of 64 bytes (16384: 1 MiB) and waits for each one's echo
// from the far end; prints lines per second and kaltrix's CPU time per MiB,
// and fails when a line did not come back.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script_run.h"

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 16384;
    constexpr int LineBytes = 64;
    std::string script =
        "parse arg lines\n"
        "call CommWaitFor 'R', 5\n"
        "do i = 1 to lines\n"
        "  line = right(i, 10, '0') || copies('x', " +
        std::to_string(LineBytes - 12) +
        ") || '0d0a'x\n"
        "  call CommSend line\n"
        "  if CommWaitFor(line, 10) = 0 then do; say 'lost line' i; exit 1; end\n"
        "end\n"
        "say 'all' lines\n";
    ScriptRun run{script, {std::to_string(lines)}, LinePeer("mirror")};
    run.limitMs = 600000;
    auto start = std::chrono::steady_clock::now();
    ScriptResult r = RunScript(run);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.finished || r.exitCode != 0) {
        std::fprintf(stderr, "script_bench: failed (%d): %s%s\n", r.exitCode, r.out.c_str(), r.err.c_str());
        return 1;
    }
    double mebibytes = static_cast<double>(lines) * LineBytes / (1 << 20);
    std::printf("%ld lines of %d bytes echoed in %.2f s: %.0f lines/s; kaltrix CPU %.2f s per MiB\n", lines,
                LineBytes, seconds, static_cast<double>(lines) / seconds, r.cpuSeconds / mebibytes);
    return 0;
}
