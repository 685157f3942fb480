// What the Backspace key of a text-mode terminal sends, told to the terminal
// program as KALTRIX_BACKSPACE ("DEL" or "BS"). --backspace wins, then the
// user's own KALTRIX_BACKSPACE; otherwise a program line and a telnet line
// get DEL, which a Unix tty erases with (a shell, login), and a raw TCP or
// serial line is left to the key map (BS for an ANSI-BBS board, DEL for a
// VT100 host), as the boards on them expect.
#pragma once

#include <string>

#include "host/session/options.h"

namespace host {

inline constexpr char BackspaceVariable[] = "KALTRIX_BACKSPACE";

// "DEL", "BS", or "" for the key map's own; `inherited` is the user's
// KALTRIX_BACKSPACE (null when unset).
std::string BackspaceFor(const Options& options, const char* inherited);

// The setting's value for a name the user typed ("del", "BS" ...), or "".
std::string BackspaceSetting(const std::string& name);

}  // namespace host
