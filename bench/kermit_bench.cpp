// kermit_bench [MiB] [runs]: C-Kermit transfers through kaltrix against
// C-Kermit's own client, side by side, with the same board: a raw TCP port on
// loopback whose every connection runs kermit on a pseudo-terminal of its own
// (socat), as a board's shell would: `kermit -i -r` for an upload, `kermit -i
// -s big.bin` (sending at once) for a download.
// - C-Kermit's own client: `kermit -j 127.0.0.1:PORT -i -s big.bin` or `-r`;
// - through kaltrix: kaltrix --tcp 127.0.0.1:PORT, the bench as its terminal
//   asking for "CKERMIT upload" of big.bin or "CKERMIT download" as soon as
//   it is connected, from the request to the end.
// MiB of random data; the median of `runs` runs each, MB/s, and the time
// over the own client's as a ratio (1 is as fast as C-Kermit alone).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comm_run.h"
#include "shared/transfer_records.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/loopback_port.h"
#include "testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A port on loopback that nothing listens on now.
int FreePort() {
    unsigned short port = 0;
    close(testsupport::ListenOnLoopback(port));
    return port;
}

bool Listening(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return up;
}

struct Bench {
    testsupport::TempDir dir{"kermitbench"};
    fs::path outgoing = dir / "out";
    fs::path board = dir / "board";
    fs::path incoming = dir / "in";
    std::vector<uint8_t> data;

    explicit Bench(std::size_t size) : data(testsupport::RandomBytes(size, 65)) {
        fs::create_directory(outgoing);
        testsupport::WriteFile(outgoing / "big.bin", data);
    }
    // The board for an upload or a download: fresh directories (the file on
    // the board for a download), and a kermit on a pseudo-terminal of its own
    // for every connection; `port` is where it listens.
    std::unique_ptr<testsupport::Child> Board(int& port, bool upload) {
        for (const fs::path& d : {board, incoming}) {
            fs::remove_all(d);
            fs::create_directory(d);
        }
        if (!upload) testsupport::WriteFile(board / "big.bin", data);
        const std::string kermit = upload ? "kermit -i -r" : "kermit -i -s big.bin";
        port = FreePort();
        auto socat = std::make_unique<testsupport::Child>(
            std::vector<std::string>{"socat",
                                     "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                                     "EXEC:" + kermit + ",pty,raw,echo=0,setsid,ctty"},
            testsupport::ChildOptions{board.string(), (dir / "socat.log").string(), -1, -1, 0});
        for (int i = 0; i < 500 && !Listening(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return socat;
    }
    // Seconds, or 0 when the file did not arrive whole where it went.
    double Checked(double seconds, bool upload) {
        const fs::path file = (upload ? board : incoming) / "big.bin";
        bool whole = false;
        for (int i = 0; i < 500 && !whole; ++i) {
            whole = testsupport::ReadBytes(file.string()) == data;
            if (!whole) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!whole) std::fprintf(stderr, "kermit_bench: the file did not arrive whole\n");
        return whole ? seconds : 0;
    }
};

double OwnClient(Bench& bench, bool upload) {
    int port = 0;
    auto board = bench.Board(port, upload);
    const auto start = Clock::now();
    std::vector<std::string> argv = {"kermit", "-q", "-j", "127.0.0.1:" + std::to_string(port), "-i"};
    if (upload)
        argv.insert(argv.end(), {"-s", "big.bin"});
    else
        argv.push_back("-r");
    testsupport::Child client(argv, {upload ? bench.outgoing.string() : bench.incoming.string(),
                                     (bench.dir / "client.log").string(), -1, -1, 0});
    int status = -1;
    if (!client.Wait(300000, status) || status != 0) return 0;
    return bench.Checked(std::chrono::duration<double>(Clock::now() - start).count(), upload);
}

double ThroughKaltrix(Bench& bench, bool upload) {
    int port = 0;
    auto board = bench.Board(port, upload);
    CommRun run;
    run.Start({"--tcp", "127.0.0.1:" + std::to_string(port), "--download-dir", bench.incoming.string()});
    if (!run.WaitForTerminal() || !run.ConnectData() || !run.ConnectMessages() || !run.AnswerQueries()) return 0;
    const auto start = Clock::now();
    transfer_records::TransferStartRecord request{"CKERMIT download", {}};
    if (upload) request = {"CKERMIT upload", {(bench.outgoing / "big.bin").string()}};
    for (const PipeMessage& piece : request.Pieces())
        if (!SendRecord(run.Messages(), piece)) return 0;
    bool completed = false;
    while (std::optional<PipeMessage> record = ReadRecord(run.Messages(), 300000)) {
        if (record->code != TM_TRANSFER_ENDED) continue;
        completed = record->p1 == 1;
        break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.EndTerminal(0);
    run.Wait();
    if (!completed) std::fprintf(stderr, "kermit_bench: the transfer did not complete\n%s\n", run.Log().c_str());
    return completed ? bench.Checked(seconds, upload) : 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Bench bench(mebibytes << 20);
    struct {
        const char* name;
        std::function<double(Bench&)> run;
    } ways[] = {{"upload, C-Kermit's own client", [](Bench& b) { return OwnClient(b, true); }},
                {"upload, CKERMIT through kaltrix", [](Bench& b) { return ThroughKaltrix(b, true); }},
                {"download, C-Kermit's own client", [](Bench& b) { return OwnClient(b, false); }},
                {"download, CKERMIT through kaltrix", [](Bench& b) { return ThroughKaltrix(b, false); }}};
    std::vector<std::vector<double>> times(std::size(ways));
    // Side by side: each run takes every way once.
    for (int i = 0; i < runs; ++i)
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            const double seconds = ways[w].run(bench);
            if (seconds == 0) return 1;
            times[w].push_back(seconds);
        }
    double own = 0;
    for (std::size_t w = 0; w < std::size(ways); ++w) {
        const double seconds = Median(times[w]);
        if (w % 2 == 0) own = seconds;
        std::printf("%-38s %4zu MiB  %6.2f s  %7.1f MB/s  time ratio %.2f\n", ways[w].name, mebibytes, seconds,
                    static_cast<double>(mebibytes << 20) / 1e6 / seconds, seconds / own);
    }
    return 0;
}
