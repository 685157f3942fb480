#include "giomt/checksum.h"

namespace giomt {

namespace {

// table[k][b]: the CRC-32 of byte b followed by k zero bytes, so that eight
// bytes fold in with eight independent look-ups.
struct Crc32Slices {
    uint32_t table[8][256];
    Crc32Slices() {
        PrepareCrcTables();
        for (int b = 0; b < 256; ++b) table[0][b] = crc32::lookup[b];
        for (int k = 1; k < 8; ++k)
            for (int b = 0; b < 256; ++b)
                table[k][b] = (table[k - 1][b] >> 8) ^ table[0][table[k - 1][b] & 0xFF];
    }
};

uint32_t Word(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

uint32_t Crc32Of(const uint8_t* data, size_t length, uint32_t crc) {
    static const Crc32Slices slices;
    const auto& t = slices.table;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint32_t low = crc ^ Word(data + i);
        uint32_t high = Word(data + i + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; i < length; ++i) crc = Crc32Step(crc, data[i]);
    return crc;
}

}  // namespace giomt
