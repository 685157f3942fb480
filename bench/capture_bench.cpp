// capture_bench [MB] [RUNS]: what a capture costs the relay. Each run starts
// kaltrix on a program line that writes MB megabytes of the test pattern,
// with the bench as its terminal reading them all from the data pipe, once
// without a capture and once with each format (raw, text, stamped, cast)
// into a file on the build tree's disk; it prints the median MB/s of each
// and its ratio to the relay without a capture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comm_run.h"
#include "pattern.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// MB/s of the line's bytes from the terminal's connection to the last byte, or 0 on a fault.
double Run(std::size_t size, const std::vector<std::string>& capture) {
    CommRun run;
    std::vector<std::string> args = capture;
    args.insert(args.end(), {"--exec", testsupport::Bin("host_line_peer"), "emit", std::to_string(size)});
    run.Start(args);
    if (!run.WaitForTerminal() || !run.ConnectData() || !run.ConnectMessages() || !run.AnswerQueries()) return 0;
    const auto start = Clock::now();
    const std::string bytes = ReadBytes(run.Data(), size, 120000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes != Pattern(size)) {
        std::fprintf(stderr, "capture_bench: %zu of %zu bytes, or not those expected\n", bytes.size(), size);
        return 0;
    }
    run.EndTerminal(0);
    run.Wait();
    return static_cast<double>(size) / (1 << 20) / seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::size_t size = megabytes << 20;
    testsupport::TempDir dir("capture-bench", testsupport::BuildTreeTempParent());
    const char* formats[] = {"", "raw", "text", "stamped", "cast"};
    std::vector<std::vector<double>> rates(std::size(formats));
    // The kinds take turns, so a slower moment of the machine falls on each alike.
    for (int i = 0; i < runs; ++i)
        for (std::size_t f = 0; f < std::size(formats); ++f) {
            std::vector<std::string> capture;
            if (*formats[f]) {
                const std::string file = (dir / ("run" + std::to_string(i) + "." + formats[f])).string();
                capture = {"--capture", file, "--capture-format", formats[f]};
            }
            const double rate = Run(size, capture);
            if (rate == 0) return 1;
            rates[f].push_back(rate);
            if (*formats[f]) std::remove(capture[1].c_str());
        }
    const double bare = Median(rates[0]);
    for (std::size_t f = 0; f < std::size(formats); ++f) {
        const double rate = Median(rates[f]);
        std::printf("relay %-12s %4zu MB  median of %d  %8.1f MB/s  ratio %.2f\n",
                    *formats[f] ? formats[f] : "no capture", megabytes, runs, rate, rate / bare);
    }
    return 0;
}
