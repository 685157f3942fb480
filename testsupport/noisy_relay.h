// Moves bytes between two descriptors (two lines), flipping a random bit of
// a byte and dropping bytes at the given rates (seeded), at most
// bytesPerSecond each way, and holding each byte back for delayMs: a noisy,
// slow or distant line between two programs.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace testsupport {

class NoisyRelay {
public:
    // keptFromA, when given, receives a copy of what a sent (as sent, before
    // any damage); read it once the relay is gone.
    NoisyRelay(int a, int b, double flipRate, double dropRate, uint32_t seed, uint32_t bytesPerSecond = 0,
               int delayMs = 0, std::vector<uint8_t>* keptFromA = nullptr);
    ~NoisyRelay();
    NoisyRelay(const NoisyRelay&) = delete;
    NoisyRelay& operator=(const NoisyRelay&) = delete;
    uint64_t damaged() const { return damaged_; }
    // Bytes delivered, both ways together.
    uint64_t carried() const { return carried_; }

private:
    int a_, b_;
    double flipRate_, dropRate_;
    uint32_t seed_;
    uint32_t bytesPerSecond_;
    int delayMs_;
    std::vector<uint8_t>* keptFromA_;
    int stop_[2] = {-1, -1};
    std::atomic<uint64_t> damaged_{0};
    std::atomic<uint64_t> carried_{0};
    std::thread thread_;
    void Run();
};

}  // namespace testsupport
