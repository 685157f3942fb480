/*
 * Plain integer arithmetic on 32-bit counts, with products formed in 64 bits so that they cannot
 * overflow, plus a monotonic millisecond clock.
 */
#include "xfer/xferstat/transfer_rate.h"

#include <algorithm>
#include <chrono>

uint32_t RateOf(uint32_t bytes, uint32_t elapsed_ms) {
    uint64_t rate = uint64_t{bytes} * 1000u / elapsed_ms;
    return static_cast<uint32_t>(std::min<uint64_t>(rate, UINT32_MAX));
}

// Rounds down: 1000 bytes left at 300 cps give 3.
uint32_t SecondsLeft(uint32_t file_size, uint32_t file_bytes, uint32_t cps) {
    if (cps == 0 || file_bytes >= file_size) return 0;
    return (file_size - file_bytes) / cps;
}

long ArmPosition(uint32_t span, uint32_t file_bytes, uint32_t file_size) {
    if (file_size == 0) return 0;
    uint64_t done = std::min(file_bytes, file_size);
    return static_cast<long>(uint64_t{span} * done / file_size);
}

// Unsigned subtraction of two readings stays right across one wrap.
uint32_t MillisecondCounter() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
