// Control bytes of the block protocols (Xmodem, Ymodem) and the line
// sequences they share with Zmodem.
#pragma once

#include <cstdint>

namespace giomt {

constexpr uint8_t SOH = 0x01;  // 128-byte block
constexpr uint8_t STX = 0x02;  // 1024-byte block
constexpr uint8_t EOT = 0x04;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t CPMEOF = 0x1A;  // padding of a short last block
constexpr uint8_t WantCrc = 'C';
constexpr uint8_t WantG = 'G';

}  // namespace giomt
