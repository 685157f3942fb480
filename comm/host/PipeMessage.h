// The records of the message pipe between the host and its terminal: 32-bit
// little-endian words, a 12-byte short form (code, p1, p2) and a 912-byte
// long form that adds 900 bytes of data. Records are built zero-filled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// TM_CLIPBOARD's p1.
inline constexpr std::uint32_t CLIPBOARD_COPY = 1;
inline constexpr std::uint32_t CLIPBOARD_PASTE = 2;

struct PipeMessage {
    static constexpr std::size_t ShortSize = 12;
    static constexpr std::size_t DataSize = 900;
    static constexpr std::size_t LongSize = ShortSize + DataSize;

    std::uint32_t code = 0, p1 = 0, p2 = 0;
    bool isLong = false;
    std::array<char, DataSize> data{};

    static PipeMessage Short(std::uint32_t code, std::uint32_t p1 = 0, std::uint32_t p2 = 0);
    static PipeMessage Long(std::uint32_t code, std::uint32_t p1, std::uint32_t p2, const char* bytes,
                            std::size_t length);

    // The record's bytes: 12 or 912 of them.
    std::string Encode() const;
    // A record as read; shorter than 12 bytes is no record. Data missing from
    // a short read counts as zero.
    static std::optional<PipeMessage> Decode(const char* bytes, std::size_t length);
    // The data as a NUL-terminated text, never past the 900 bytes.
    std::string Text() const;
};
