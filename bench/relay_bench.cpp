// relay_bench [MB] [RUNS]: kaltrix's throughput from the line to the terminal.
// Each run starts kaltrix with the test terminal, has the line deliver MB
// megabytes of the test pattern (a program on a pseudo-terminal, then a TCP
// peer on loopback), or of UTF-8 text on a UTF-8 TCP line, reads them all
// from the data pipe, checks them, and prints MB/s of the line's bytes from
// the terminal's connection to the last byte.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comm_run.h"
#include "pattern.h"
#include "testsupport/files.h"
#include "testsupport/loopback_port.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads and checks what the terminal should get for `lineBytes` bytes on the
// line; MB/s of the line's bytes, or 0 on a fault.
double Measure(CommRun& run, const std::string& expected, std::size_t lineBytes) {
    if (!run.WaitForTerminal() || !run.ConnectData() || !run.ConnectMessages() || !run.AnswerQueries())
        return 0;
    auto start = Clock::now();
    std::string bytes = ReadBytes(run.Data(), expected.size(), 120000);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes != expected) {
        std::fprintf(stderr, "relay_bench: %zu of %zu bytes, or not those expected\n", bytes.size(),
                     expected.size());
        return 0;
    }
    run.EndTerminal(0);
    run.Wait();
    return static_cast<double>(lineBytes) / (1 << 20) / seconds;
}

double ProgramRun(std::size_t size) {
    CommRun run;
    run.Start({"--exec", testsupport::Bin("host_line_peer"), "emit", std::to_string(size)});
    return Measure(run, Pattern(size), size);
}

// A TCP peer on loopback that sends `sent`; the terminal should get `expected`.
double TcpRun(const std::vector<std::string>& options, const std::string& sent, const std::string& expected) {
    unsigned short port = 0;
    const int listener = testsupport::ListenOnLoopback(port);
    if (listener < 0) return 0;
    CommRun run;
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--tcp", "127.0.0.1:" + std::to_string(port)});
    run.Start(args);
    pollfd p{listener, POLLIN, 0};
    int peer = poll(&p, 1, 10000) > 0 ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    if (peer < 0) return 0;
    std::thread sender([&] {
        for (std::size_t at = 0; at < sent.size();) {
            ssize_t n = send(peer, sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    });
    double rate = Measure(run, expected, sent.size());
    sender.join();
    close(peer);
    return rate;
}

double TcpPatternRun(std::size_t size) { return TcpRun({}, Pattern(size), Pattern(size)); }

// Accented letters, line drawing and plain text, as a UTF-8 board sends them.
double TcpUtf8Run(std::size_t size) {
    const std::string word = "caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 text ",
                      cells = "caf\x82 \xDA\xC4\xBF text ";
    std::string sent, expected;
    while (sent.size() + word.size() <= size) sent += word, expected += cells;
    return TcpRun({"--charset", "utf-8"}, sent, expected);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::size_t size = megabytes << 20;
    struct {
        const char* line;
        double (*run)(std::size_t);
    } kinds[] = {{"pseudo-terminal program", ProgramRun},
                 {"TCP loopback", TcpPatternRun},
                 {"TCP loopback, UTF-8 line", TcpUtf8Run}};
    for (auto& kind : kinds) {
        for (int i = 0; i < runs; ++i) {
            double rate = kind.run(size);
            if (rate == 0) return 1;
            std::printf("relay %-26s %4zu MB  %8.1f MB/s\n", kind.line, megabytes, rate);
        }
    }
    return 0;
}
