// Table-driven checksums of the file transfers: the CCITT CRC-16 of X/Y/Zmodem
// blocks and the reflected CRC-32 of Zmodem's 32-bit frames. The tables are
// public class data because the transfer code updates the running value
// itself, one byte at a time:
//   crc16: v = (v << 8) ^ crc16::lookup[((v >> 8) ^ b) & 0xFF]   (start 0)
//   crc32: v = (v >> 8) ^ crc32::lookup[(v ^ b) & 0xFF]          (start 0xFFFFFFFF,
//          no final inversion here; Zmodem inverts on the wire)
#pragma once

#include <cstdint>

class crc16 {
public:
    crc16();
    explicit crc16(unsigned short value);

    static void InitTable();
    // Folds a block into the running value, the same update as above.
    void Update(const void* data, unsigned long length);

    unsigned short value;

    static unsigned short lookup[256];
    static unsigned short first_instance;  // set until the table is built
};

class crc32 {
public:
    crc32();
    explicit crc32(unsigned int value);

    static void InitTable();
    void Update(const void* data, unsigned long length);

    unsigned int value;

    static unsigned int lookup[256];
    static unsigned short first_instance;
};

// Copy the running value out; the copy is also returned.
unsigned short operator>>(const crc16& crc, unsigned short& out);
unsigned int operator>>(const crc32& crc, unsigned int& out);
