// Zmodem throughput of the kit against lrzsz, measured side by side in one
// run, whole programs on each line:
//   giomt_bench [MiB] [runs] [noisy KiB] [noisy protocol]
// (0 MiB or 0 KiB leaves that part out; the protocol, zmodem or zedzap,
// keeps the noisy line to that one)
// - fast lines (a socket pair; a pseudo-terminal with the sender on its
//   slave, and with the receiver there, as a shell session has rz): MiB of
//   random data, plain Zmodem against `sz -b` and ZedZap against `sz -b -8`,
//   the kit's pair (giomt to giomt) and the mixed ones (the kit's sender to
//   rz, sz to the kit's receiver) each against sz to rz; the median of
//   `runs` runs each, MB/s, CPU seconds per MiB of both programs together;
// - a socket line with 20 ms of latency each way, once as it is and once with
//   the kit told a wrong nominal speed (2400 bit/s);
// - a noisy line: 115200 bit/s, a bit flipped in one byte of 10^4, 4 KB
//   socket buffers, noisy KiB of data, Zmodem and ZedZap, the kit's pair and
//   the mixed ones, one run for each of three seeds: the medians of the
//   seconds and of the bytes the line carried.
// The ratio is lrzsz's time over the kit's: above 1 the kit is faster.
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

struct Pair {
    std::string name;
    std::vector<std::string> sender;
    std::vector<std::string> receiver;
};

std::vector<std::string> KitSender(const std::string& protocol, const std::string& speed = "") {
    std::vector<std::string> sender = {Bin("giomt"), "send", "--protocol", protocol};
    if (!speed.empty()) sender.insert(sender.end(), {"--speed", speed});
    sender.push_back("data");
    return sender;
}

std::vector<std::string> KitReceiver(const std::string& protocol, const std::string& speed = "") {
    std::vector<std::string> receiver = {Bin("giomt"), "recv", "--protocol", protocol, "--overwrite", "--dir", "."};
    if (!speed.empty()) receiver.insert(receiver.end(), {"--speed", speed});
    return receiver;
}

std::vector<std::string> LrzszSender(bool zedzap) {
    std::vector<std::string> sender = {"sz", "-b"};
    if (zedzap) sender.push_back("-8");
    sender.push_back("data");
    return sender;
}

const std::vector<std::string> LrzszReceiver = {"rz", "-b", "-y"};

std::string ProtocolOf(bool zedzap) { return zedzap ? "zedzap" : "zmodem"; }

Pair Kit(bool zedzap, const std::string& speed = "") {
    return {"kit", KitSender(ProtocolOf(zedzap), speed), KitReceiver(ProtocolOf(zedzap), speed)};
}

Pair Lrzsz(bool zedzap) { return {zedzap ? "sz -8" : "sz", LrzszSender(zedzap), LrzszReceiver}; }

// The kit on one side, lrzsz on the other.
Pair KitToRz(bool zedzap) { return {"kit>rz", KitSender(ProtocolOf(zedzap)), LrzszReceiver}; }
Pair SzToKit(bool zedzap) { return {"sz>kit", LrzszSender(zedzap), KitReceiver(ProtocolOf(zedzap))}; }

// What a line between the two programs is made of.
struct LineSetup {
    bool pty = false;
    bool receiverOnSlave = false;  // a pseudo-terminal's slave is the receiver's, else the sender's
    int delayMs = 0;
    uint32_t bytesPerSecond = 0;
    double flipRate = 0;
    int socketBuffer = 0;  // bytes, 0: the system's default
    uint32_t seed = 1;
    bool Relayed() const { return delayMs || bytesPerSecond || flipRate > 0; }
};

// The two ends of a line, with a relay between them when the line is
// slowed or damaged.
class BenchLine {
public:
    explicit BenchLine(const LineSetup& params) {
        if (params.pty && !params.Relayed()) {
            pty_ = std::make_unique<PtyPair>();
            senderEnd_ = params.receiverOnSlave ? pty_->master() : pty_->slave();
            receiverEnd_ = params.receiverOnSlave ? pty_->slave() : pty_->master();
            return;
        }
        int near[2], far[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, near);
        fds_ = {near[0], near[1]};
        senderEnd_ = near[0];
        receiverEnd_ = near[1];
        if (params.Relayed()) {
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, far);
            fds_.insert(fds_.end(), {far[0], far[1]});
            receiverEnd_ = far[0];
        }
        if (params.socketBuffer)
            for (int fd : fds_)
                for (int option : {SO_SNDBUF, SO_RCVBUF})
                    setsockopt(fd, SOL_SOCKET, option, &params.socketBuffer, sizeof params.socketBuffer);
        if (params.Relayed())
            relay_ = std::make_unique<NoisyRelay>(near[1], far[1], params.flipRate, 0.0, params.seed,
                                                  params.bytesPerSecond, params.delayMs);
    }
    ~BenchLine() {
        relay_.reset();
        for (int fd : fds_) close(fd);
    }
    int senderEnd() const { return senderEnd_; }
    int receiverEnd() const { return receiverEnd_; }
    uint64_t carried() const { return relay_ ? relay_->carried() : 0; }

private:
    std::unique_ptr<PtyPair> pty_;
    std::vector<int> fds_;
    std::unique_ptr<NoisyRelay> relay_;
    int senderEnd_ = -1;
    int receiverEnd_ = -1;
};

struct Result {
    double seconds = 0;
    double cpu = 0;
    uint64_t lineBytes = 0;
    bool ok = false;
};

Result RunPair(const Pair& pair, const LineSetup& params, const std::string& src, const std::string& dst,
               size_t size, const std::string& logDir) {
    std::string out = dst + "/data";
    unlink(out.c_str());
    BenchLine line(params);
    int64_t start = NowMs();
    Child receiver(pair.receiver, {dst, logDir + "/receiver.log", line.receiverEnd(), -1, 0});
    Child sender(pair.sender, {src, logDir + "/sender.log", line.senderEnd(), -1, 0});
    Result r;
    int s1 = -1, s2 = -1;
    // The transfer is over when the sender leaves: lrzsz's receiver may then
    // wait half a minute for an "OO" that its sender flushed away.
    bool ended = sender.Wait(3600000, s1);
    r.seconds = static_cast<double>(NowMs() - start) / 1000.0;
    ended = receiver.Wait(60000, s2) && ended;
    r.cpu = sender.CpuSeconds() + receiver.CpuSeconds();
    r.lineBytes = line.carried();
    struct stat st {};
    r.ok =
        ended && s1 == 0 && s2 == 0 && stat(out.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == size;
    return r;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Bench {
    std::string src, dst, logs;
    int runs;

    // Runs both pairs in turn `runs` times; prints each side's median and the ratio.
    void Compare(const char* line, const LineSetup& params, const Pair& kit, const Pair& lrzsz,
                 size_t size) const {
        std::vector<double> seconds[2], cpu[2];
        bool ok[2] = {true, true};
        for (int run = 0; run < runs; ++run) {
            int side = 0;
            for (const Pair* pair : {&kit, &lrzsz}) {
                Result r = RunPair(*pair, params, src, dst, size, logs);
                seconds[side].push_back(r.seconds);
                cpu[side].push_back(r.cpu);
                ok[side] = ok[side] && r.ok;
                ++side;
            }
        }
        double mib = static_cast<double>(size) / (1 << 20);
        const Pair* pairs[2] = {&kit, &lrzsz};
        printf("%-26s", line);
        for (int side = 0; side < 2; ++side)
            printf(" %-6s %8.1f MB/s %7.4f CPU s/MiB%s", pairs[side]->name.c_str(),
                   static_cast<double>(size) / 1e6 / Median(seconds[side]), Median(cpu[side]) / mib,
                   ok[side] ? "" : " FAILED");
        printf("  ratio %.2f\n", Median(seconds[1]) / Median(seconds[0]));
        fflush(stdout);
    }

    // One run of each pair for each seed: the medians of the seconds and of
    // the bytes the line carried.
    void CompareSeeds(const char* line, LineSetup params, const Pair& kit, const Pair& lrzsz, size_t size) const {
        std::vector<double> seconds[2], bytes[2];
        bool ok[2] = {true, true};
        for (uint32_t seed : {1u, 2u, 3u}) {
            params.seed = seed;
            int side = 0;
            for (const Pair* pair : {&kit, &lrzsz}) {
                Result r = RunPair(*pair, params, src, dst, size, logs);
                seconds[side].push_back(r.seconds);
                bytes[side].push_back(static_cast<double>(r.lineBytes));
                ok[side] = ok[side] && r.ok;
                ++side;
            }
        }
        const Pair* pairs[2] = {&kit, &lrzsz};
        printf("%-26s", line);
        for (int side = 0; side < 2; ++side)
            printf(" %-6s %7.2f s %7.1f KB on the line%s", pairs[side]->name.c_str(), Median(seconds[side]),
                   Median(bytes[side]) / 1e3, ok[side] ? "" : " FAILED");
        printf("  ratio %.2f, line bytes %.2f\n", Median(seconds[1]) / Median(seconds[0]),
               Median(bytes[0]) / Median(bytes[1]));
        fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    size_t mib = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 64;
    int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    size_t noisyKiB = argc > 3 ? static_cast<size_t>(atoi(argv[3])) : 256;
    std::string noisyProtocol = argc > 4 ? argv[4] : "";
    if (!noisyProtocol.empty() && noisyProtocol != ProtocolOf(false) && noisyProtocol != ProtocolOf(true)) {
        fprintf(stderr, "giomt_bench: the noisy protocol is zmodem or zedzap, not %s\n", noisyProtocol.c_str());
        return 2;
    }
    TempDir dir;
    Bench bench{dir / "src", dir / "dst", dir.path(), runs};
    mkdir(bench.src.c_str(), 0755);
    mkdir(bench.dst.c_str(), 0755);
    size_t size = mib << 20;
    WriteFile(bench.src + "/data", RandomBytes(size, 1));

    if (mib) printf("%zu MiB of random data, median of %d runs\n", mib, runs);
    LineSetup socket, senderOnSlave, receiverOnSlave, distant;
    senderOnSlave.pty = receiverOnSlave.pty = true;
    receiverOnSlave.receiverOnSlave = true;
    distant.delayMs = 20;
    for (bool zedzap : {false, true}) {
        if (!mib) break;
        Pair kit = Kit(zedzap);
        Pair lrzsz = Lrzsz(zedzap);
        std::string protocol = zedzap ? "ZedZap" : "Zmodem";
        bench.Compare((protocol + " socketpair").c_str(), socket, kit, lrzsz, size);
        bench.Compare((protocol + " pty, sender on slave").c_str(), senderOnSlave, kit, lrzsz, size);
        bench.Compare((protocol + " pty, receiver on slave").c_str(), receiverOnSlave, kit, lrzsz, size);
        bench.Compare((protocol + " socket +20 ms").c_str(), distant, kit, lrzsz, size);
        bench.Compare((protocol + " +20 ms, told 2400").c_str(), distant, Kit(zedzap, "2400"), lrzsz, size);
        for (const Pair& mixed : {KitToRz(zedzap), SzToKit(zedzap)}) {
            bench.Compare((protocol + " socketpair").c_str(), socket, mixed, lrzsz, size);
            bench.Compare((protocol + " pty, sender on slave").c_str(), senderOnSlave, mixed, lrzsz, size);
            bench.Compare((protocol + " pty, receiver on slave").c_str(), receiverOnSlave, mixed, lrzsz, size);
        }
    }

    if (!noisyKiB) return 0;
    size_t noisySize = noisyKiB << 10;
    WriteFile(bench.src + "/data", RandomBytes(noisySize, 2));
    printf("%zu KiB at 115200 bit/s, bit flips at 1e-4, 4 KB socket buffers, medians of three seeds\n",
           noisyKiB);
    LineSetup noisy;
    noisy.bytesPerSecond = 11520;
    noisy.flipRate = 1e-4;
    noisy.socketBuffer = 4096;
    for (bool zedzap : {false, true}) {
        if (!noisyProtocol.empty() && noisyProtocol != ProtocolOf(zedzap)) continue;
        std::string protocol = zedzap ? "ZedZap" : "Zmodem";
        for (const Pair& pair : {Kit(zedzap), KitToRz(zedzap), SzToKit(zedzap)})
            bench.CompareSeeds((protocol + " noisy").c_str(), noisy, pair, Lrzsz(zedzap), noisySize);
    }
    return 0;
}
