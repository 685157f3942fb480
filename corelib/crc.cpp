/*
 * Computes CRC-16 and CRC-32 a byte at a time from 256-entry tables shared by all objects of a
 * class. The first constructor to run fills the table, so code that indexes `lookup` directly must
 * have constructed an object, or called InitTable, beforehand; until then the entries are zero.
 * The running value lives in the object, so a message may be fed to Update in pieces of any size.
 */
#include "corelib/crc.h"

#include <mutex>

namespace {
constexpr unsigned short Crc16Polynomial = 0x1021;
constexpr unsigned int Crc32Polynomial = 0xEDB88320u;

// Constructors may run on several threads at once; the flag is only cleared
// once the table is complete.
std::once_flag crc16Once;
std::once_flag crc32Once;
}  // namespace

// Set up before any constructor runs, so even a checksum object with static storage finds the flag
// set and builds its table.
unsigned short crc16::lookup[256];
unsigned short crc16::first_instance = 1;
unsigned int crc32::lookup[256];
unsigned short crc32::first_instance = 1;

void crc16::InitTable() {
    for (unsigned i = 0; i < 256; ++i) {
        unsigned short crc = 0;
        unsigned short data = static_cast<unsigned short>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // Highest bit first. For i = 1 the set bit reaches the top only in the eighth round,
            // so lookup[1] is 0x1021.
            crc = ((data ^ crc) & 0x8000) ? static_cast<unsigned short>((crc << 1) ^ Crc16Polynomial)
                                          : static_cast<unsigned short>(crc << 1);
            data = static_cast<unsigned short>(data << 1);
        }
        lookup[i] = crc;
    }
}

void crc32::InitTable() {
    for (unsigned i = 0; i < 256; ++i) {
        unsigned int crc = i;
        // Lowest bit first, the mirror of the loop above: i = 0x80 shifts down to 1 in seven
        // rounds, and the eighth makes lookup[0x80] equal 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ Crc32Polynomial : crc >> 1;
        lookup[i] = crc;
    }
}

crc16::crc16() : crc16(static_cast<unsigned short>(0)) {}

crc16::crc16(unsigned short start) : value(start) {
    if (first_instance)
        std::call_once(crc16Once, [] {
            InitTable();
            first_instance = 0;
        });
}

void crc16::Update(const void* data, unsigned long length) {
    auto bytes = static_cast<const unsigned char*>(data);
    for (unsigned long i = 0; i < length; ++i)
        value = static_cast<unsigned short>((value << 8) ^ lookup[((value >> 8) ^ bytes[i]) & 0xFF]);
}

crc32::crc32() : crc32(0xFFFFFFFFu) {}

crc32::crc32(unsigned int start) : value(start) {
    if (first_instance)
        std::call_once(crc32Once, [] {
            InitTable();
            first_instance = 0;
        });
}

void crc32::Update(const void* data, unsigned long length) {
    auto bytes = static_cast<const unsigned char*>(data);
    for (unsigned long i = 0; i < length; ++i) value = (value >> 8) ^ lookup[(value ^ bytes[i]) & 0xFF];
}

unsigned short operator>>(const crc16& crc, unsigned short& out) { return out = crc.value; }

unsigned int operator>>(const crc32& crc, unsigned int& out) { return out = crc.value; }
