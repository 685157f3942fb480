// What a line really carries while a side streams to it: bytes per second
// over samples of a tenth of a second, smoothed, so that how much is queued
// before a write and how far the sender runs ahead follow the line, not the
// speed it was announced at.
#pragma once

#include <cstdint>

namespace giomt {

class ThroughputMeter {
public:
    // Begins a sample at `written` bytes: after a pause, which must not count
    // as a slow line.
    void Restart(uint64_t written);
    // After writes, with the line's total written so far.
    void Update(uint64_t written);
    // 0 until a sample has been taken.
    uint32_t BytesPerSecond() const { return rate_; }

private:
    static constexpr int SampleMs = 100;
    int64_t sinceMs_ = 0;
    uint64_t sinceWritten_ = 0;
    uint32_t rate_ = 0;
};

}  // namespace giomt
