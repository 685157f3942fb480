// The file header of Ymodem's block 0 and Zmodem's ZFILE subpacket:
// "name NUL length mtime mode serial files-left bytes-left NUL", the length
// in decimal, the modification time and the mode in octal. An empty name
// ends a Ymodem batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace giomt {

struct FileHeader {
    std::string name;
    bool sizeKnown = false;
    uint64_t size = 0;
    int64_t mtime = 0;  // 0: not told
    unsigned mode = 0;  // 0: not told

    std::vector<uint8_t> Encode(uint32_t filesLeft, uint64_t bytesLeft) const;
    // Reads a header from untrusted bytes; the fields after the name are optional.
    static FileHeader Decode(const uint8_t* data, size_t length);
};

}  // namespace giomt
