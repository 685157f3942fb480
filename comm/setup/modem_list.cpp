#include "setup/modem_list.h"

#include <fstream>
#include <iterator>

#include "corelib/config_search.h"

namespace setup {

namespace {

std::string Places() {
    std::string places;
    for (const std::string& place : corelib::SettingsPlaces()) places += (places.empty() ? "" : ", ") + place;
    return places;
}

constexpr std::array<const char*, 5> FailureWords = {"NO DIALTONE", "NO ANSWER", "NO CARRIER", "BUSY",
                                                     "VOICE"};
constexpr std::size_t StringCount = 11;
// The record's fixed bytes after its length word: ten string lengths, four
// single bytes (1, flags, 0 and the connect word's length) with the u16
// between them, and the u32 at its end.
constexpr std::uint32_t FixedBytes = 20;

ModemRecord Modem(const char* name, const char* init, const char* prefix, const char* suffix,
                  const char* hangUp, std::uint8_t flags) {
    ModemRecord r;
    r.name = name;
    r.initialisation = init;
    r.dialPrefix = prefix;
    r.dialSuffix = suffix;
    r.hangUp = hangUp;
    for (std::size_t i = 0; i < FailureWords.size(); ++i) r.failureWords[i] = FailureWords[i];
    r.connectWord = "CONNECT";
    r.flags = flags;
    return r;
}

// The record's eleven strings in file order; `Record` is ModemRecord or const ModemRecord.
template <class Record>
auto Strings(Record& r) {
    return std::array{&r.name,
                      &r.initialisation,
                      &r.dialPrefix,
                      &r.dialSuffix,
                      &r.hangUp,
                      &r.failureWords[0],
                      &r.failureWords[1],
                      &r.failureWords[2],
                      &r.failureWords[3],
                      &r.failureWords[4],
                      &r.connectWord};
}

void PutByte(std::string& out, std::uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
void PutU16(std::string& out, std::uint32_t v) {
    PutByte(out, v);
    PutByte(out, v >> 8);
}
void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v);
    PutU16(out, v >> 16);
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Has(std::size_t n) const { return bytes_.size() - pos_ >= n; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    std::uint32_t Byte() { return static_cast<unsigned char>(bytes_[pos_++]); }
    std::uint32_t U16() {
        std::uint32_t low = Byte();
        return low | Byte() << 8;
    }
    std::uint32_t U32() {
        std::uint32_t low = U16();
        return low | U16() << 16;
    }
    // A string of `length` bytes whose last is its terminating zero.
    std::optional<std::string> Terminated(std::size_t length) {
        if (length == 0 || !Has(length) || bytes_[pos_ + length - 1] != '\0') return std::nullopt;
        std::string s = bytes_.substr(pos_, length - 1);
        if (s.find('\0') != std::string::npos) return std::nullopt;
        pos_ += length;
        return s;
    }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

std::optional<ModemRecord> ParseRecord(Reader& in) {
    if (!in.Has(4)) return std::nullopt;
    std::uint32_t length = in.U32();
    if (length < FixedBytes || !in.Has(length)) return std::nullopt;
    std::array<std::size_t, StringCount> lengths{};
    for (std::size_t i = 0; i < 10; ++i) lengths[i] = in.Byte();
    ModemRecord r;
    r.constantOne = static_cast<std::uint8_t>(in.Byte());
    r.flags = static_cast<std::uint8_t>(in.Byte());
    r.constantZero = static_cast<std::uint8_t>(in.Byte());
    r.timeoutSeconds = static_cast<std::uint16_t>(in.U16());
    lengths[10] = in.Byte();
    std::size_t stringBytes = 0;
    for (std::size_t n : lengths) stringBytes += n;
    if (stringBytes + FixedBytes != length) return std::nullopt;
    auto fields = Strings(r);
    for (std::size_t i = 0; i < StringCount; ++i) {
        auto s = in.Terminated(lengths[i]);
        if (!s) return std::nullopt;
        *fields[i] = *s;
    }
    r.trailer = in.U32();
    return r;
}

}  // namespace

std::vector<ModemRecord> BuiltInModems() {
    return {
        Modem("Generic Hayes", "AT&FE1V1X4&C1&D2&S0=0S7=60\r", "ATDT", "\r", "+++~~~ATH\r", 0x00),
        Modem("Boca 14.4 V42", "AT&F\rAT&C1&D2 S7=60 S11=60\r", "ATDT", "\r", "+++~~~ATH\r", 0x81),
        Modem("Supra 14.4 V42", "AT &F2\rAT W1 S95=41 S7=60 S11=55 %C0\r", "ATDT", "\r", "+++~~~ATH\r", 0x81),
        Modem("USR Sportser", "AT B0 X4 &B1 &H1 &R2 &A2 &L0 E1 V1\r", "\r~ATDT", "\r", "+++~~~ATH\r", 0x81),
        Modem("USR Dual Standard", "AT&F\r~~ATE1Q0M1X7V1S7=60\r~~AT&A3&K3&B1&C1&D2&H1&M4&N0&R2&W\r~~", "ATDT",
              "\r", "+++~~~ATH\r", 0x81),
        Modem("Generic ATZ", "ATZ\r~~~~", "ATDT", "\r", "+++~~~ATH\r", 0x81),
        Modem("NULL", "", "", "", "", 0x80),
    };
}

std::string EncodeModemList(const std::vector<ModemRecord>& records) {
    std::string out;
    PutU16(out, static_cast<std::uint32_t>(records.size()));
    for (const ModemRecord& r : records) {
        auto fields = Strings(r);
        std::uint32_t stringBytes = 0;
        for (const std::string* s : fields) stringBytes += static_cast<std::uint32_t>(s->size() + 1);
        PutU32(out, stringBytes + FixedBytes);
        for (std::size_t i = 0; i < 10; ++i) PutByte(out, static_cast<std::uint32_t>(fields[i]->size() + 1));
        PutByte(out, r.constantOne);
        PutByte(out, r.flags);
        PutByte(out, r.constantZero);
        PutU16(out, r.timeoutSeconds);
        PutByte(out, static_cast<std::uint32_t>(r.connectWord.size() + 1));
        for (const std::string* s : fields) out.append(*s).push_back('\0');
        PutU32(out, r.trailer);
    }
    return out;
}

std::optional<std::vector<ModemRecord>> ParseModemList(const std::string& bytes) {
    Reader in(bytes);
    if (!in.Has(2)) return std::nullopt;
    std::uint32_t count = in.U16();
    std::vector<ModemRecord> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto r = ParseRecord(in);
        if (!r) return std::nullopt;
        records.push_back(std::move(*r));
    }
    if (!in.AtEnd()) return std::nullopt;
    return records;
}

std::string FindModemList(const std::string& given, std::string& error) {
    corelib::FoundSettings found =
        given.empty() ? corelib::FindSettingsFile(ModemListName) : corelib::NamedSettingsFile(given);
    error = found.refusal;
    if (error.empty() && found.path.empty())
        error = "no modem list: " + std::string(ModemListName) + " is in none of " + Places() +
                " (the setup program writes one), and --modems names none";
    return found.path;
}

std::optional<ModemRecord> FindModem(const std::string& file, const std::string& name, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the modem list " + file;
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto records = ParseModemList(bytes);
    if (!records) {
        error = "the modem list " + file + " is damaged";
        return std::nullopt;
    }
    for (const ModemRecord& r : *records)
        if (r.name == name) return r;
    error = "no modem \"" + name + "\" in " + file;
    return std::nullopt;
}

}  // namespace setup
