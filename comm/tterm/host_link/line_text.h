// What the terminal sends towards the line, in the line's own character set,
// which kaltrix names in KALTRIX_LINE_CHARSET ("UTF-8"; anything else is code
// page 437). Keys and the emulation's answers are code page 437 bytes and go
// to a UTF-8 line as UTF-8; pasted text is the UTF-8 the user copied and goes
// to a UTF-8 line as it is, so characters the screen cannot show arrive
// intact, and to a code page 437 line as the page's bytes.
#pragma once

#include <string>
#include <string_view>

namespace line_text {

bool LineSpeaksUtf8();
std::string KeysForLine(std::string_view cp437Bytes);
std::string PasteForLine(std::string_view utf8Text);

}  // namespace line_text
