// pipe_bench [MB]: the data pipe's throughput when the reader waits on the
// pipe's event semaphore, queries the semaphore state and reads blocks of at
// most 800 bytes (the emulations' write loop), and the round trips per second
// of 12-byte message-pipe transactions. Runs in a pipe directory of its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "corelib/pipes.h"
#include "testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both pipe ends live in this process: a thread writes to the host end while the caller drains the
// terminal end. A setup step that fails gives 0, which main turns into exit status 1; a size of 0
// MB ends the same way.
double DataPipeMBs(unsigned long megabytes) {
    char name[] = "CommPipe";
    NamedPipe host(name, 1, NP_ACCESS_DUPLEX, 1, 1024, 1024, 1000);
    NamedPipe terminal(name, 0, 0x4082, 1, 1024, 1024, 1000);
    EventSemaphore event(static_cast<char*>(nullptr), Semaphore::Create, 0, SEM_INDEFINITE_WAIT);
    if (host.rc || terminal.Open() || host.Connect() || terminal.SetEventSemaphore(event, 0)) return 0;
    const unsigned long total = megabytes << 20;
    auto start = Clock::now();
    // The total is a multiple of 1 MiB, so the 4096-byte blocks add up to it exactly (256 per MiB)
    // and the reader's loop ends on the last byte.
    std::thread writer([&] {
        std::vector<char> block(4096, 'x');
        for (unsigned long sent = 0; sent < total; sent += block.size())
            host.WriteBuf(block.data(), block.size());
    });
    char buffer[800];
    unsigned long received = 0;
    while (received < total) {
        event.Wait();
        // The reset comes before the query: data arriving after the query posts the semaphore
        // again, whereas a later reset could wipe out that post and leave the next wait hanging.
        event.Reset();
        _PIPESEMSTATE records[4];
        terminal.QuerySemState(records, sizeof records);
        unsigned long count = records[1].fStatus == NPSS_RDATA ? records[1].usAvail : 0;
        while (count > 0) {
            // An available count of 2000 is read as 800, 800 and 400.
            if (terminal.ReadBuf(buffer, std::min<unsigned long>(count, sizeof buffer)) != 0) break;
            received += terminal.bytesRead;
            // The min keeps the unsigned count from wrapping below zero.
            count -= std::min(count, terminal.bytesRead);
        }
    }
    writer.join();
    return static_cast<double>(total) / (1 << 20) / Seconds(start);
}

double TransactionsPerSecond(int count) {
    char name[] = "CommMsgPipe";
    NamedDuplexMessagePipe host(name, 1, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE, 1024, 1024, 1000);
    NamedDuplexMessagePipe terminal(name, 0, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
    if (host.rc || terminal.Open() || host.Connect()) return 0;
    // The answerer echoes exactly as many requests as the loop below sends; with unequal counts
    // one side would block and the join might not return.
    std::thread answerer([&] {
        char request[1024];
        for (int i = 0; i < count; ++i) {
            host.ReadBuf(request, sizeof request);
            host.WriteBuf(request, host.bytesRead);
        }
    });
    auto start = Clock::now();
    char request[12] = {5, 0, 0, 0, 1}, reply[1024];
    for (int i = 0; i < count; ++i) {
        unsigned long size = sizeof reply;
        terminal.Transact(request, sizeof request, reply, size);
    }
    // The time is taken before the join, so the thread's end is not counted.
    double seconds = Seconds(start);
    answerer.join();
    return count / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    // Has to exist before the first pipe is created, and outlives both measurements.
    testsupport::PrivatePipeDirectory pipes("kaltrix-pipebench");
    if (!pipes.Made()) return 1;
    double throughput = DataPipeMBs(megabytes);
    double transactions = TransactionsPerSecond(20000);
    std::printf("data pipe, semaphore-driven 800-byte reads: %.0f MB/s\n", throughput);
    std::printf("message pipe, 12-byte transactions: %.0f per second\n", transactions);
    return throughput > 0 && transactions > 0 ? 0 : 1;
}
