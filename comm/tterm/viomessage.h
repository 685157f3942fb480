// The records of the message pipe as the terminal sends and reads them:
// 32-bit little-endian words, a 12-byte short form (code, p1, p2) and a
// 912-byte long form with 900 bytes of data. Built zero-filled.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are stored as they lie in memory");

namespace termmsg {

inline constexpr std::uint32_t TM_CLOSE = 1;
inline constexpr std::uint32_t TM_CLOSE_ACK = 2;
inline constexpr std::uint32_t TM_CLIPBOARD = 5;
inline constexpr std::uint32_t TM_CLIPBOARD_REPLY = 6;
inline constexpr std::uint32_t TM_CLIPBOARD_DATA = 7;
inline constexpr std::uint32_t TM_QUERY_PID = 9;
inline constexpr std::uint32_t TM_PID = 10;
inline constexpr std::uint32_t TM_QUERY_TERM_NAME = 13;
inline constexpr std::uint32_t TM_TERM_NAME = 14;
inline constexpr std::uint32_t TM_QUERY_FRONT_END = 15;
inline constexpr std::uint32_t TM_FRONT_END = 16;
inline constexpr std::uint32_t TM_QUERY_SIZE = 17;
inline constexpr std::uint32_t TM_SIZE = 18;
inline constexpr std::uint32_t TM_SET_PRIORITY = 19;

inline constexpr std::uint32_t CLIPBOARD_COPY = 1;
inline constexpr std::uint32_t CLIPBOARD_PASTE = 2;

inline constexpr std::size_t ShortSize = 12;
inline constexpr std::size_t DataSize = 900;
inline constexpr std::size_t LongSize = ShortSize + DataSize;

struct Record {
    std::uint32_t code = 0;
    std::uint32_t p1 = 0;
    std::uint32_t p2 = 0;
    char data[DataSize] = {};
};
static_assert(sizeof(Record) == LongSize);

}  // namespace termmsg
