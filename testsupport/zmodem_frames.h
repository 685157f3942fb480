// A Zmodem sender's frames as bytes, encoded by the kit's own framing, for
// tests that play a sender which says exactly what they want: crafted files
// shown on a terminal, damaged packets, lies about a file's size. Each call
// appends its frames to `bytes`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class ZmodemFrames {
public:
    // CRC-32 headers and subpackets, or the CRC-16 forms; every control
    // character escaped (for bytes that pass a terminal's output processing,
    // which turns a line feed into CR LF), or only those Zmodem must escape.
    explicit ZmodemFrames(bool crc32 = true, bool escapeControls = false)
        : crc32_(crc32), escapeControls_(escapeControls) {}

    // "rz\r" and ZRQINIT, as sz starts a session.
    ZmodemFrames& Start();
    // ZSINIT with this attention string.
    ZmodemFrames& Init(const std::string& attention);
    // ZFILE announcing a file of this name and size (date 0, mode 0644).
    ZmodemFrames& File(const std::string& name, uint64_t size);
    // ZFILE with a header subpacket of these very bytes.
    ZmodemFrames& FileHeader(const std::vector<uint8_t>& header);
    // ZDATA at `at`, then `data` in subpackets of at most `packet` bytes; the
    // last ends the frame unless `more` (then Subpackets() goes on with it).
    ZmodemFrames& Data(uint32_t at, const std::vector<uint8_t>& data, size_t packet = 1024,
                       bool more = false);
    ZmodemFrames& Subpackets(const std::vector<uint8_t>& data, size_t packet, bool more);
    // ZDATA at `at` with one subpacket of `length` bytes whose check fails.
    ZmodemFrames& Damaged(uint32_t at, size_t length);
    // ZCOMMAND with this command.
    ZmodemFrames& Command(const std::string& command);
    // ZEOF at `size`, ZFIN and "OO".
    ZmodemFrames& End(uint32_t size);

    std::vector<uint8_t> bytes;

private:
    bool crc32_;
    bool escapeControls_;
};

}  // namespace testsupport
