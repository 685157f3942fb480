// The byte pattern the host's tests and the relay benchmark send through a
// session: the first 256 bytes are the values 0..255 in order, and the
// pattern shifts by one every 256 bytes, so a lost, doubled or swapped block
// shows.
#pragma once

#include <cstddef>
#include <string>

inline char PatternByte(std::size_t i) { return static_cast<char>((i + (i >> 8)) & 0xFF); }

inline std::string Pattern(std::size_t length, std::size_t start = 0) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = PatternByte(start + i);
    return bytes;
}
