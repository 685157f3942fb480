// The bridge between a line that speaks UTF-8 and the terminal, whose cells
// and keys are code page 437. From the line, each character becomes the one
// cell that shows it: its code page 437 byte, else a look-alike (dashes,
// quotes, bullet), else one stand-in; a character that takes no cell
// (a combining mark, a zero-width space) is dropped, and every byte of a
// malformed sequence is one stand-in. A sequence cut between two reads is
// carried over. Towards the line, each byte of the upper half becomes the
// UTF-8 form of its code page 437 character; the lower half (text, controls,
// escape sequences) passes as it is.
#pragma once

#include <cstddef>
#include <string>

namespace host {

class Utf8Transcoder {
public:
    // Shown for a character that has no cell, or for a malformed byte.
    static constexpr char StandIn = '?';

    void FromLine(const char* in, std::size_t length, std::string& out);
    static void ToLine(const char* in, std::size_t length, std::string& out);

private:
    void Lead(unsigned char b, std::string& out);
    bool Continues(unsigned char b) const;

    char32_t codePoint_ = 0;
    unsigned char lead_ = 0;
    unsigned have_ = 0, need_ = 0;  // bytes of the sequence so far, and in all
};

}  // namespace host
