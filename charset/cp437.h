// Code page 437, the character set of the screen model, shown as Unicode:
// the PC glyphs for the control range (faces, suits, arrows), line drawing,
// blocks and the Greek and mathematical signs of the upper half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode character shown for a code page 437 byte; NUL shows as a blank.
char32_t ToUnicode(unsigned char c);

// The code page 437 byte for a character the user typed, or -1; the glyphs
// of the control range are not typed as control characters.
int FromUnicode(char32_t u);

// Appends the UTF-8 form of u to out; returns the number of bytes (1-4).
std::size_t EncodeUtf8(char32_t u, char* out);

// Texts between the file system's UTF-8 and the cells: a malformed byte
// decodes as U+FFFD, and a character code page 437 lacks is shown as '?'.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
char ToCell(char32_t u);

// Bytes that are code page 437 towards a UTF-8 peer: the upper half as the
// UTF-8 of its character, the lower half (text, controls, escape sequences)
// as it is.
std::string BytesToUtf8(std::string_view bytes);
// Text in UTF-8 as code page 437 bytes, for a peer that speaks the page: a
// character it lacks is '?', and a byte that starts no whole UTF-8 character
// is the page's byte it is (a terminal that sends raw bytes).
std::string BytesFromUtf8(std::string_view text);

}  // namespace cp437
