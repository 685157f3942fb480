// The block checks of the protocols, over corelib's CRC tables: the 8-bit
// sum and CCITT CRC-16 of X/Ymodem blocks, and the CRC-16 and CRC-32 of
// Zmodem headers and subpackets.
#pragma once

#include "corelib/crc.h"

#include <cstddef>
#include <cstdint>

namespace giomt {

// Builds corelib's tables (their constructors do it once per process).
inline void PrepareCrcTables() {
    crc16 a;
    crc32 b;
    (void)a;
    (void)b;
}

inline uint16_t Crc16Step(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>((crc << 8) ^ crc16::lookup[((crc >> 8) ^ byte) & 0xFF]);
}

inline uint32_t Crc32Step(uint32_t crc, uint8_t byte) {
    return (crc >> 8) ^ crc32::lookup[(crc ^ byte) & 0xFF];
}

inline uint16_t Crc16Of(const uint8_t* data, size_t length, uint16_t crc = 0) {
    for (size_t i = 0; i < length; ++i) crc = Crc16Step(crc, data[i]);
    return crc;
}

// Eight bytes a step (through tables derived from corelib's): a subpacket's
// check keeps up with a fast line.
uint32_t Crc32Of(const uint8_t* data, size_t length, uint32_t crc = 0xFFFFFFFFu);

inline uint8_t SumOf(const uint8_t* data, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) sum += data[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace giomt
