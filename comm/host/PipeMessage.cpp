/*
 * Turns a PipeMessage into the bytes of a pipe record and back, independent of the machine's own
 * byte order. Encode writes the three words and, for a long record, the whole data array; Decode
 * tells the two forms apart by length alone.
 */
#include "host/PipeMessage.h"

#include <algorithm>
#include <cstring>

namespace {

void PutWord(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetWord(const char* bytes) {
    std::uint32_t value = 0;
    // The cast to unsigned char prevents sign extension, which would turn a byte of 0xFF into
    // 0xFFFFFFFF and spoil the higher bytes.
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

}  // namespace

PipeMessage PipeMessage::Short(std::uint32_t code, std::uint32_t p1, std::uint32_t p2) {
    PipeMessage m;
    m.code = code;
    m.p1 = p1;
    m.p2 = p2;
    return m;
}

PipeMessage PipeMessage::Long(std::uint32_t code, std::uint32_t p1, std::uint32_t p2, const char* bytes,
                              std::size_t length) {
    PipeMessage m = Short(code, p1, p2);
    m.isLong = true;
    // Input beyond 900 bytes is cut without notice; shorter input leaves zeros behind it.
    std::memcpy(m.data.data(), bytes, std::min(length, DataSize));
    return m;
}

std::string PipeMessage::Encode() const {
    std::string out;
    out.reserve(LongSize);
    PutWord(out, code);
    PutWord(out, p1);
    PutWord(out, p2);
    if (isLong) out.append(data.data(), DataSize);
    return out;
}

std::optional<PipeMessage> PipeMessage::Decode(const char* bytes, std::size_t length) {
    if (length < ShortSize) return std::nullopt;
    PipeMessage m = Short(GetWord(bytes), GetWord(bytes + 4), GetWord(bytes + 8));
    // Even 13 bytes make a long record, with one byte of data.
    m.isLong = length > ShortSize;
    std::memcpy(m.data.data(), bytes + ShortSize, std::min(length - ShortSize, DataSize));
    return m;
}

std::string PipeMessage::Text() const { return std::string(data.data(), strnlen(data.data(), DataSize)); }
