// The character set a session's line speaks: the one the user chose with
// --charset; else, for a program on a pseudo-terminal, the user's locale's
// (UTF-8 when its codeset is UTF-8); else code page 437, as bulletin boards
// and serial devices expect.
#pragma once

#include "host/session/options.h"

namespace host {

Charset LineCharset(const Options& options);

// Whether the character type of the user's locale (LC_ALL, LC_CTYPE, LANG)
// is UTF-8; false for a locale this machine does not have.
bool UserLocaleIsUtf8();

}  // namespace host
