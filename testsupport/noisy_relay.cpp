/*
 * One thread carries bytes both ways between the descriptors through a single poll loop. What a
 * read brings is damaged at once, stamped with its delivery time and queued as a batch, which is
 * written when due and as the far side takes it. Pacing holds back the next read, while latency
 * holds back the write. The loop runs until both ways have closed, poll fails or the destructor
 * writes to the stop pipe; the counters are atomic because the test reads them from another
 * thread.
 */
#include "testsupport/noisy_relay.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "testsupport/files.h"

namespace testsupport {

NoisyRelay::NoisyRelay(int a, int b, double flipRate, double dropRate, uint32_t seed, uint32_t bytesPerSecond,
                       int delayMs, std::vector<uint8_t>* keptFromA)
    : a_(a),
      b_(b),
      flipRate_(flipRate),
      dropRate_(dropRate),
      seed_(seed),
      bytesPerSecond_(bytesPerSecond),
      delayMs_(delayMs),
      keptFromA_(keptFromA) {
    if (pipe2(stop_, O_CLOEXEC) != 0) return;
    // Non-blocking, so that a full line on one side cannot stall the other way or keep the thread
    // from seeing the stop pipe.
    for (int fd : {a_, b_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

NoisyRelay::~NoisyRelay() {
    if (stop_[1] >= 0) {
        char c = 0;
        (void)!write(stop_[1], &c, 1);
    }
    // The thread polls the pipe, so it must have ended before the descriptors are closed.
    if (thread_.joinable()) thread_.join();
    for (int fd : stop_)
        if (fd >= 0) close(fd);
}

void NoisyRelay::Run() {
    // Both ways draw from this one generator, so where damage falls depends on how their reads
    // interleave as well as on the seed.
    std::mt19937_64 random(seed_);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Bytes read together travel together, due at the far end at dueMs.
    struct Batch {
        int64_t dueMs;
        std::vector<uint8_t> bytes;
        size_t written = 0;
    };
    struct Way {
        int from = -1, to = -1;
        std::deque<Batch> pending;
        size_t pendingBytes = 0;
        int64_t readyAtMs = 0;  // pacing: the next read waits until then
        bool open = true;
        int64_t pacedSinceMs = 0;
        uint64_t pacedBytes = 0;
    };
    // Without latency only one read is held at a time, as a plain line does;
    // with it, a line holds what arrives within its delay.
    const size_t holdLimit = delayMs_ ? 64u << 20 : 1;
    Way ways[2];
    ways[0].from = ways[1].to = a_;
    ways[0].to = ways[1].from = b_;
    uint8_t chunk[64 * 1024];
    while (ways[0].open || ways[1].open) {
        pollfd p[5];
        int n = 0;
        p[n++] = {stop_[0], POLLIN, 0};
        // Says what each poll slot stands for: 0 and 1 are reads for that way, 2 and 3 writes, and
        // the remainder by 2 gives the way back. Slot value 3, for example, is a write for way 1.
        int index[5] = {-1, -1, -1, -1, -1};
        int64_t now = NowMs();
        int wait = 100;
        for (int w = 0; w < 2; ++w) {
            Way& way = ways[w];
            if (!way.open) continue;
            if (!way.pending.empty()) {
                int64_t due = way.pending.front().dueMs;
                if (now >= due) {
                    index[n] = w + 2;
                    p[n++] = {way.to, POLLOUT, 0};
                } else {
                    // Sleeps no longer than until the nearest due time, or 100 ms when nothing is
                    // nearer.
                    wait = std::min<int>(wait, static_cast<int>(due - now));
                }
            }
            if (way.pendingBytes >= holdLimit) continue;
            if (now >= way.readyAtMs) {
                index[n] = w;
                p[n++] = {way.from, POLLIN, 0};
            } else {
                wait = std::min<int>(wait, static_cast<int>(way.readyAtMs - now));
            }
        }
        // After an interrupted poll the revents are still the zeros set above, so the pass handles
        // nothing and the loop polls again.
        if (poll(p, static_cast<nfds_t>(n), wait) < 0 && errno != EINTR) return;
        if (p[0].revents) return;
        for (int i = 1; i < n; ++i) {
            if (!p[i].revents) continue;
            Way& way = ways[index[i] % 2];
            if (index[i] < 2) {
                size_t room = delayMs_ ? sizeof chunk : 4096;
                // A paced read takes at most a hundredth of a second's worth: 96 bytes at 9600 a
                // second. Below 100 a second the division gives 0, which is raised to 1 so that
                // bytes still move.
                if (bytesPerSecond_)
                    room = std::max<size_t>(1, std::min<size_t>(room, bytesPerSecond_ / 100));
                ssize_t got = read(way.from, chunk, room);
                if (got <= 0) {
                    if (got == 0 || (errno != EAGAIN && errno != EINTR)) way.open = false;
                    continue;
                }
                if (keptFromA_ && way.from == a_) keptFromA_->insert(keptFromA_->end(), chunk, chunk + got);
                // The delay is the same for every batch and the clock never runs back, so the
                // front of the queue is always the first one due.
                Batch batch{NowMs() + delayMs_, {}};
                batch.bytes.reserve(static_cast<size_t>(got));
                for (ssize_t k = 0; k < got; ++k) {
                    uint8_t c = chunk[k];
                    // A dropped byte skips the flip test, so each byte counts as damaged at most
                    // once.
                    if (dropRate_ > 0 && chance(random) < dropRate_) {
                        ++damaged_;
                        continue;
                    }
                    if (flipRate_ > 0 && chance(random) < flipRate_) {
                        c ^= static_cast<uint8_t>(1u << (random() % 8));
                        ++damaged_;
                    }
                    batch.bytes.push_back(c);
                }
                // A batch whose bytes were all dropped must not be queued: its write would return
                // 0 and it would never leave the front.
                if (!batch.bytes.empty()) {
                    way.pendingBytes += batch.bytes.size();
                    way.pending.push_back(std::move(batch));
                }
                if (bytesPerSecond_) {
                    // Paced from the first byte on, so rounding never adds up.
                    if (!way.pacedBytes) way.pacedSinceMs = NowMs();
                    way.pacedBytes += static_cast<uint64_t>(got);
                    // Computed from the running total: at 3000 bytes a second, three reads of 10
                    // bytes end at 10 ms, where rounding each read down to 3 ms would end at 9.
                    way.readyAtMs =
                        way.pacedSinceMs + static_cast<int64_t>(way.pacedBytes * 1000 / bytesPerSecond_);
                }
            } else {
                Batch& batch = way.pending.front();
                ssize_t put =
                    write(way.to, batch.bytes.data() + batch.written, batch.bytes.size() - batch.written);
                if (put > 0) {
                    batch.written += static_cast<size_t>(put);
                    way.pendingBytes -= static_cast<size_t>(put);
                    carried_ += static_cast<uint64_t>(put);
                    // A partial write leaves the batch in front, and the next write goes on from
                    // its written offset.
                    if (batch.written == batch.bytes.size()) way.pending.pop_front();
                } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
                    way.open = false;
                }
            }
        }
    }
}

}  // namespace testsupport
