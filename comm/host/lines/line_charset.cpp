/*
 * Chooses the character set by precedence, asking for the locale only when a program line has no
 * explicit choice.
 */
#include "host/lines/line_charset.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace host {

bool UserLocaleIsUtf8() {
    // Copied, because the next setlocale call may overwrite the returned text needed for
    // restoring.
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

Charset LineCharset(const Options& options) {
    if (options.charset) return *options.charset;
    if (options.line == Options::LineKind::Program && UserLocaleIsUtf8()) return Charset::Utf8;
    return Charset::Cp437;
}

}  // namespace host
