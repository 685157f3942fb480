// Zmodem throughput of the kit (giomt sending to giomt, ZedZap) against
// lrzsz at its fastest (sz -b -8 to rz -b), measured side by side in one run:
//   giomt_bench [MiB] [paced KiB]
// over a pseudo-terminal pair and a socket pair (MB/s, CPU seconds per MiB
// of both programs together, and the ratio), and over a pty pair paced to
// 115200 bit/s by a relay (payload efficiency against 11520 bytes/s).
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/noisy_relay.h"
#include "testsupport/pty_pair.h"
#include "testsupport/temp_dir.h"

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
    const char* name;
    std::vector<std::string> sender;
    std::vector<std::string> receiver;
};

struct Result {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
};

// Runs the sender on one end and the receiver on the other; a and b are the
// two ends of the line (each becomes a program's standard input and output).
Result RunPair(const Pair& pair, int a, int b, const std::string& src, const std::string& dst, size_t size,
               const std::string& logDir) {
    std::string out = dst + "/data";
    unlink(out.c_str());
    int64_t start = NowMs();
    Child receiver(pair.receiver, {dst, logDir + "/receiver.log", b, -1, 0});
    Child sender(pair.sender, {src, logDir + "/sender.log", a, -1, 0});
    Result r;
    int s1 = -1, s2 = -1;
    // The transfer is over when the sender leaves: lrzsz's receiver may then
    // wait half a minute for an "OO" that its sender flushed away.
    bool ended = sender.Wait(3600000, s1);
    r.seconds = static_cast<double>(NowMs() - start) / 1000.0;
    ended = receiver.Wait(60000, s2) && ended;
    r.cpu = sender.CpuSeconds() + receiver.CpuSeconds();
    struct stat st {};
    r.ok =
        ended && s1 == 0 && s2 == 0 && stat(out.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == size;
    return r;
}

void Report(const char* line, const char* who, const Result& r, size_t size) {
    double mib = static_cast<double>(size) / (1 << 20);
    printf("%-12s %-7s %8.2f s %9.1f MB/s %8.4f CPU s/MiB %s\n", line, who, r.seconds,
           static_cast<double>(size) / 1e6 / r.seconds, r.cpu / mib, r.ok ? "" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    size_t mib = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 64;
    size_t pacedKiB = argc > 2 ? static_cast<size_t>(atoi(argv[2])) : 256;
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst";
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    size_t size = mib << 20;
    WriteFile(src + "/data", RandomBytes(size, 1));

    const Pair kit{"kit",
                   {Bin("giomt"), "send", "--protocol", "zedzap", "data"},
                   {Bin("giomt"), "recv", "--protocol", "zedzap", "--overwrite", "--dir", "."}};
    const Pair lrzsz{"lrzsz", {"sz", "-b", "-8", "data"}, {"rz", "-b", "-y"}};

    printf("Zmodem, %zu MiB of random data\n", mib);
    for (const char* line : {"pty", "socketpair"}) {
        Result results[2];
        int i = 0;
        for (const Pair* pair : {&kit, &lrzsz}) {
            int a = -1, b = -1;
            std::unique_ptr<PtyPair> pty;
            int sv[2] = {-1, -1};
            if (std::string(line) == "pty") {
                pty = std::make_unique<PtyPair>();
                a = pty->slave();
                b = pty->master();
            } else {
                socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
                a = sv[0];
                b = sv[1];
            }
            results[i] = RunPair(*pair, a, b, src, dst, size, dir.path());
            Report(line, pair->name, results[i], size);
            for (int fd : sv)
                if (fd >= 0) close(fd);
            ++i;
        }
        printf("%-12s ratio kit/lrzsz: speed %.2f, CPU %.2f\n", line, results[1].seconds / results[0].seconds,
               results[0].cpu / results[1].cpu);
    }

    // 115200 bit/s: 11520 bytes a second each way through a pacing relay.
    size_t pacedSize = pacedKiB << 10;
    WriteFile(src + "/data", RandomBytes(pacedSize, 2));
    printf("Zmodem, %zu KiB on a line paced to 115200 bit/s\n", pacedKiB);
    for (const Pair* pair : {&kit, &lrzsz}) {
        PtyPair near, far;
        NoisyRelay relay(near.master(), far.master(), 0.0, 0.0, 1, 11520);
        Result r = RunPair(*pair, near.slave(), far.slave(), src, dst, pacedSize, dir.path());
        printf("%-12s %-7s %8.2f s  efficiency %5.1f %% %s\n", "115200", pair->name, r.seconds,
               100.0 * static_cast<double>(pacedSize) / (r.seconds * 11520.0), r.ok ? "" : "FAILED");
    }
    return 0;
}
