#include "testsupport/noisy_relay.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <unistd.h>

#include "testsupport/files.h"

namespace testsupport {

NoisyRelay::NoisyRelay(int a, int b, double flipRate, double dropRate, uint32_t seed, uint32_t bytesPerSecond)
    : a_(a), b_(b), flipRate_(flipRate), dropRate_(dropRate), seed_(seed), bytesPerSecond_(bytesPerSecond) {
    if (pipe2(stop_, O_CLOEXEC) != 0) return;
    for (int fd : {a_, b_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

NoisyRelay::~NoisyRelay() {
    if (stop_[1] >= 0) {
        char c = 0;
        (void)!write(stop_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : stop_)
        if (fd >= 0) close(fd);
}

void NoisyRelay::Run() {
    std::mt19937_64 random(seed_);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    struct Way {
        int from, to;
        std::deque<uint8_t> pending;
        int64_t readyAtMs = 0;  // pacing: the next read waits until then
        bool open = true;
        int64_t pacedSinceMs = 0;
        uint64_t pacedBytes = 0;
    };
    Way ways[2] = {{a_, b_, {}, 0, true, 0, 0}, {b_, a_, {}, 0, true, 0, 0}};
    uint8_t chunk[4096];
    while (ways[0].open || ways[1].open) {
        pollfd p[5];
        int n = 0;
        p[n++] = {stop_[0], POLLIN, 0};
        int index[4] = {-1, -1, -1, -1};
        int64_t now = NowMs();
        int wait = 100;
        for (int w = 0; w < 2; ++w) {
            Way& way = ways[w];
            if (!way.open) continue;
            if (!way.pending.empty()) {
                index[n] = w + 2;
                p[n++] = {way.to, POLLOUT, 0};
            } else if (now >= way.readyAtMs) {
                index[n] = w;
                p[n++] = {way.from, POLLIN, 0};
            } else {
                wait = std::min<int>(wait, static_cast<int>(way.readyAtMs - now));
            }
        }
        if (poll(p, static_cast<nfds_t>(n), wait) < 0 && errno != EINTR) return;
        if (p[0].revents) return;
        for (int i = 1; i < n; ++i) {
            if (!p[i].revents) continue;
            Way& way = ways[index[i] % 2];
            if (index[i] < 2) {
                size_t room = sizeof chunk;
                if (bytesPerSecond_)
                    room = std::max<size_t>(1, std::min<size_t>(room, bytesPerSecond_ / 100));
                ssize_t got = read(way.from, chunk, room);
                if (got <= 0) {
                    if (got == 0 || (errno != EAGAIN && errno != EINTR)) way.open = false;
                    continue;
                }
                for (ssize_t k = 0; k < got; ++k) {
                    uint8_t c = chunk[k];
                    if (dropRate_ > 0 && chance(random) < dropRate_) {
                        ++damaged_;
                        continue;
                    }
                    if (flipRate_ > 0 && chance(random) < flipRate_) {
                        c ^= static_cast<uint8_t>(1u << (random() % 8));
                        ++damaged_;
                    }
                    way.pending.push_back(c);
                }
                if (bytesPerSecond_) {
                    // Paced from the first byte on, so rounding never adds up.
                    if (!way.pacedBytes) way.pacedSinceMs = NowMs();
                    way.pacedBytes += static_cast<uint64_t>(got);
                    way.readyAtMs =
                        way.pacedSinceMs + static_cast<int64_t>(way.pacedBytes * 1000 / bytesPerSecond_);
                }
            } else {
                uint8_t out[4096];
                size_t count = std::min(way.pending.size(), sizeof out);
                std::copy(way.pending.begin(), way.pending.begin() + static_cast<long>(count), out);
                ssize_t put = write(way.to, out, count);
                if (put > 0)
                    way.pending.erase(way.pending.begin(), way.pending.begin() + put);
                else if (put < 0 && errno != EAGAIN && errno != EINTR)
                    way.open = false;
            }
        }
    }
}

}  // namespace testsupport
