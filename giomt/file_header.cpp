/*
 * Turns a file's name, size, date and mode into the text block that announces it, and parses such
 * a block back. The numbers after the name's NUL are known only by their place, so Decode stops at
 * the first one that is missing and leaves the rest at their defaults.
 */
#include "giomt/file_header.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace giomt {

std::vector<uint8_t> FileHeader::Encode(uint32_t filesLeft, uint64_t bytesLeft) const {
    std::vector<uint8_t> out(name.begin(), name.end());
    out.push_back(0);
    char fields[128];
    // The longest numbers and their spaces take 88 characters, so nothing is cut off and n is the
    // true length.
    int n = snprintf(fields, sizeof fields, "%llu %llo %o 0 %u %llu", static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(mtime > 0 ? mtime : 0), mode, filesLeft,
                     static_cast<unsigned long long>(bytesLeft));
    out.insert(out.end(), fields, fields + n);
    out.push_back(0);
    return out;
}

FileHeader FileHeader::Decode(const uint8_t* data, size_t length) {
    FileHeader header;
    size_t nameEnd = 0;
    while (nameEnd < length && data[nameEnd]) ++nameEnd;
    header.name.assign(reinterpret_cast<const char*>(data), nameEnd);
    if (nameEnd + 1 >= length) return header;
    // The numbers are parsed from a bounded, terminated copy.
    char fields[128];
    size_t n = 0;
    for (size_t i = nameEnd + 1; i < length && data[i] && n + 1 < sizeof fields; ++i)
        fields[n++] = static_cast<char>(data[i]);
    fields[n] = 0;
    char* p = fields;
    char* end = nullptr;
    unsigned long long size = strtoull(p, &end, 10);
    if (end == p) return header;
    header.sizeKnown = true;
    header.size = size;
    p = end;
    unsigned long long mtime = strtoull(p, &end, 8);
    if (end == p) return header;
    // An absurdly large date counts as not told; strtoull gives its maximum on overflow and so
    // lands here too.
    header.mtime = mtime > 0x7FFFFFFFFFFFull ? 0 : static_cast<int64_t>(mtime);
    p = end;
    unsigned long mode = strtoul(p, &end, 8);
    if (end != p) header.mode = static_cast<unsigned>(mode & 0177777);
    return header;
}

}  // namespace giomt
