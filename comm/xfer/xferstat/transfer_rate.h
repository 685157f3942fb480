// The arithmetic of the status box: transfer rate in characters per second
// and the time left, in the box's unsigned 32-bit counts.
#pragma once

#include <cstdint>

// Bytes per second over elapsed_ms, exact to the byte (the product is formed
// in 64 bits, so 5 MB in 1.9 s is 2.6 MB/s, not 5 MB/s as whole seconds
// would make it); at most UINT32_MAX. elapsed_ms must not be 0.
uint32_t RateOf(uint32_t bytes, uint32_t elapsed_ms);

// Seconds until file_size is reached at cps (0 when cps is 0 or the file is
// done).
uint32_t SecondsLeft(uint32_t file_size, uint32_t file_bytes, uint32_t cps);

// The slider arm's position in pixels for file_bytes of file_size over span
// pixels (the arm stops at the end).
long ArmPosition(uint32_t span, uint32_t file_bytes, uint32_t file_size);

// The system's millisecond counter, modulo 2^32.
uint32_t MillisecondCounter();
