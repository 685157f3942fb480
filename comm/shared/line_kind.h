// What kind of line a session serves, as the host tells its terminal
// program in the environment variable KALTRIX_LINE when it starts it:
// "program" (a program on a pseudo-terminal), "serial" or "tcp". An
// emulation picks its defaults by it: the VT100 terminal shows ANSI colours
// on a program line, and keeps a board's monochrome VT100 elsewhere.
#pragma once

#include <cstdlib>
#include <cstring>

namespace line_kind {

inline constexpr char Variable[] = "KALTRIX_LINE";
inline constexpr char Program[] = "program";
inline constexpr char Serial[] = "serial";
inline constexpr char Tcp[] = "tcp";

// True when the host said the line is a program's.
inline bool IsProgramLine() {
    const char* kind = std::getenv(Variable);
    return kind != nullptr && std::strcmp(kind, Program) == 0;
}

}  // namespace line_kind
