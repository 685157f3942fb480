// relay_bench [MB] [RUNS]: comm's throughput from the line to the terminal.
// Each run starts comm with the test terminal, has the line deliver MB
// megabytes of the test pattern (a program on a pseudo-terminal, then a TCP
// peer on loopback), reads them all from the data pipe, checks them, and
// prints MB/s from the terminal's connection to the last byte.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "comm_run.h"
#include "pattern.h"
#include "testsupport/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads and checks `size` bytes from the data pipe; MB/s, or 0 on a fault.
double Measure(CommRun& run, std::size_t size) {
    if (!run.WaitForTerminal() || !run.ConnectData() || !run.ConnectMessages() || !run.AnswerQueries())
        return 0;
    auto start = Clock::now();
    std::string bytes = ReadBytes(run.Data(), size, 120000);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes != Pattern(size)) {
        std::fprintf(stderr, "relay_bench: %zu of %zu bytes, or not the pattern\n", bytes.size(), size);
        return 0;
    }
    run.EndTerminal(0);
    run.Wait();
    return static_cast<double>(size) / (1 << 20) / seconds;
}

double ProgramRun(std::size_t size) {
    CommRun run;
    run.Start({"--exec", testsupport::Bin("host_line_peer"), "emit", std::to_string(size)});
    return Measure(run, size);
}

double TcpRun(std::size_t size) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    CommRun run;
    run.Start({"--tcp", "127.0.0.1:" + std::to_string(ntohs(address.sin_port))});
    pollfd p{listener, POLLIN, 0};
    int peer = poll(&p, 1, 10000) > 0 ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    if (peer < 0) return 0;
    std::thread sender([&] {
        std::string all = Pattern(size);
        for (std::size_t at = 0; at < size;) {
            ssize_t n = send(peer, all.data() + at, size - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    });
    double rate = Measure(run, size);
    sender.join();
    close(peer);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::size_t size = megabytes << 20;
    struct {
        const char* line;
        double (*run)(std::size_t);
    } kinds[] = {{"pseudo-terminal program", ProgramRun}, {"TCP loopback", TcpRun}};
    for (auto& kind : kinds) {
        for (int i = 0; i < runs; ++i) {
            double rate = kind.run(size);
            if (rate == 0) return 1;
            std::printf("relay %-24s %4zu MB  %8.1f MB/s\n", kind.line, megabytes, rate);
        }
    }
    return 0;
}
