// "modem.lst": the modem records that the setup program writes and that kaltrix
// dials with. Binary, little-endian: a u16 count, then per record a u32 length
// of what follows, ten u8 string lengths (zero counted), the constants 1, the
// flag byte, 0, a u16 60 and the connect word's u8 length, the eleven
// zero-terminated strings, and a u32 300.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct ModemRecord {
    std::string name;
    std::string initialisation;
    std::string dialPrefix;
    std::string dialSuffix;
    std::string hangUp;
    // "NO DIALTONE", "NO ANSWER", "NO CARRIER", "BUSY", "VOICE" in the built-in records.
    std::array<std::string, 5> failureWords;
    std::string connectWord;
    std::uint8_t flags = 0;
    // The fields whose meaning the file keeps for the dialer: written as 1, 0,
    // 60 and 300, read back as they are.
    std::uint8_t constantOne = 1;
    std::uint8_t constantZero = 0;
    std::uint16_t timeoutSeconds = 60;
    std::uint32_t trailer = 300;

    bool operator==(const ModemRecord&) const = default;
};

// The seven records the setup program writes, in file order.
std::vector<ModemRecord> BuiltInModems();

// The file's bytes for these records.
std::string EncodeModemList(const std::vector<ModemRecord>& records);

// The records of a file's bytes; nothing when a length runs past the end, a
// string is not terminated where its length says, or bytes are left over.
std::optional<std::vector<ModemRecord>> ParseModemList(const std::string& bytes);

inline constexpr const char* ModemListName = "modem.lst";

// The modem list to dial with: the one --modems names (`given`), else
// "modem.lst" of the first settings place that holds it (corelib/
// config_search.h), which the setup program writes; never one in the current
// directory, for the list chooses what is sent to the modem. Empty with
// `error` set, in one line, when there is none or the file may not be
// believed (corelib/trusted_file.h).
std::string FindModemList(const std::string& given, std::string& error);

// The record called `name` in the file, or nothing (with `error` saying why).
std::optional<ModemRecord> FindModem(const std::string& file, const std::string& name, std::string& error);

}  // namespace setup
