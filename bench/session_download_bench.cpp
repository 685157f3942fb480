// session_download_bench [MiB] [runs]: a Zmodem download inside a session
// against the same transfer without the suite, side by side in one run.
// - plain: lrzsz's `sz -b` on one end of a pseudo-terminal pair, `rz -b` on
//   the other;
// - in a session: `sz -b` on kaltrix's pseudo-terminal line (--exec), the
//   automatic download through xferint into a download directory, the bench
//   as the terminal on the session's pipes, from the terminal's connection
//   to the shell's line after sz on the screen;
// - in a session on a telnet line: the same sz behind a telnet server on
//   loopback (the server's relay is the bench's own), kaltrix on --tcp --telnet.
// MiB of random data; the median of `runs` runs each, MB/s, and the session
// over plain as a ratio of times (1 is as fast as lrzsz alone).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "comm_run.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/pty_pair.h"
#include "testsupport/telnet_server.h"
#include "testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string EndMark = "end-of-the-run";

struct Bench {
    testsupport::TempDir dir{"sessionbench"};
    fs::path outgoing = dir / "out";
    fs::path downloads = dir / "down";
    std::vector<uint8_t> data;

    explicit Bench(std::size_t size) : data(testsupport::RandomBytes(size, 64)) {
        fs::create_directory(outgoing);
        testsupport::WriteFile(outgoing / "big.bin", data);
    }
    // Seconds, or 0 when the file did not arrive whole.
    double Checked(double seconds) {
        bool whole = testsupport::ReadBytes((downloads / "big.bin").string()) == data;
        if (!whole) std::fprintf(stderr, "session_download_bench: the file did not arrive whole\n");
        fs::remove_all(downloads);
        return whole ? seconds : 0;
    }
    void Fresh() {
        fs::remove_all(downloads);
        fs::create_directory(downloads);
    }
};

double Plain(Bench& bench) {
    bench.Fresh();
    testsupport::PtyPair pty;
    auto start = Clock::now();
    testsupport::Child sender({"sz", "-b", "big.bin"}, {bench.outgoing.string(), "", pty.slave(), -1, 0});
    testsupport::Child receiver({"rz", "-b", "-y"}, {bench.downloads.string(), "", pty.master(), -1, 0});
    pty.CloseSlave();
    pty.CloseMaster();
    int status = -1;
    if (!sender.Wait(300000, status) || status != 0 || !receiver.Wait(300000, status) || status != 0)
        return 0;
    return bench.Checked(std::chrono::duration<double>(Clock::now() - start).count());
}

// Reads the screen's bytes until the shell's line after sz shows.
double UntilTheEndMark(CommRun& run, Clock::time_point start) {
    std::string screen;
    while (screen.find(EndMark) == std::string::npos) {
        std::string more = ReadBytes(run.Data(), 1, 300000);
        if (more.empty()) return 0;
        screen += more;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double InASession(Bench& bench, const std::vector<std::string>& line) {
    bench.Fresh();
    CommRun run;
    std::vector<std::string> args = {"--download-dir", bench.downloads.string()};
    args.insert(args.end(), line.begin(), line.end());
    run.Start(args);
    if (!run.WaitForTerminal() || !run.ConnectData()) return 0;
    auto start = Clock::now();
    if (!run.ConnectMessages() || !run.AnswerQueries()) return 0;
    double seconds = UntilTheEndMark(run, start);
    run.EndTerminal(0);
    run.Wait();
    return seconds > 0 ? bench.Checked(seconds) : 0;
}

std::string ShellAroundSz() { return "sz -b big.bin; echo " + EndMark + "; exec sleep 60"; }

double OnAProgramLine(Bench& bench) {
    return InASession(
        bench, {"--exec", "/bin/sh", "-c", "cd '" + bench.outgoing.string() + "' && " + ShellAroundSz()});
}

double OnATelnetLine(Bench& bench) {
    testsupport::TelnetServer server({"/bin/sh", "-c", ShellAroundSz()}, bench.outgoing.string(), "");
    return InASession(bench, {"--tcp", server.Address(), "--telnet"});
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    Bench bench(mebibytes << 20);
    struct {
        const char* name;
        std::function<double(Bench&)> run;
    } ways[] = {{"plain sz -> rz, pseudo-terminal", Plain},
                {"in a session, program line", OnAProgramLine},
                {"in a session, telnet line", OnATelnetLine}};
    double plain = 0;
    for (auto& way : ways) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            double seconds = way.run(bench);
            if (seconds == 0) return 1;
            times.push_back(seconds);
        }
        double seconds = Median(times);
        if (plain == 0) plain = seconds;
        std::printf("%-34s %4zu MiB  %6.2f s  %7.1f MB/s  time ratio %.2f\n", way.name, mebibytes, seconds,
                    static_cast<double>(mebibytes << 20) / 1e6 / seconds, seconds / plain);
    }
    return 0;
}
