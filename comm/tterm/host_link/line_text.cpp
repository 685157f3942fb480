/*
 * Converts outgoing text between code page 437 and UTF-8, with one cached reading of the
 * environment deciding for both keys and pastes.
 */
#include "tterm/host_link/line_text.h"

#include <cstdlib>
#include <strings.h>

#include "charset/cp437.h"

namespace line_text {

bool LineSpeaksUtf8() {
    // Worked out on the first call and kept, so a later change of the environment has no effect.
    // Case is ignored, and an unset variable means code page 437.
    static const bool utf8 = [] {
        const char* charset = std::getenv("KALTRIX_LINE_CHARSET");
        return charset && strcasecmp(charset, "UTF-8") == 0;
    }();
    return utf8;
}

std::string KeysForLine(std::string_view cp437Bytes) {
    return LineSpeaksUtf8() ? cp437::BytesToUtf8(cp437Bytes) : std::string(cp437Bytes);
}

std::string PasteForLine(std::string_view utf8Text) {
    return LineSpeaksUtf8() ? std::string(utf8Text) : cp437::BytesFromUtf8(utf8Text);
}

}  // namespace line_text
