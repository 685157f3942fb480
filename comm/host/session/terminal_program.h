// Which program --term NAME starts: a path when NAME holds a '/'; else the
// entry of the profile's Terminals table with that display name ("VIO VT100");
// else the built-in entry of that display name; else a program of that name
// beside kaltrix's own executable; else on PATH.
#pragma once

#include <optional>
#include <string>

#include "corelib/config_search.h"
#include "host/session/terminal_table.h"

namespace host {

// The terminal with its program's path, or nothing with error set. A
// program that no table entry names is of the kind of the built-in entry
// for a program of its file name, else text mode.
std::optional<TerminalEntry> FindTerminalProgram(const std::string& name,
                                                 const corelib::ProfileLayers& profile, std::string& error);

// The directory of the running program.
std::string ExecutableDirectory();

// Whether the program is one of the suite's text-mode terminals (viovtterm,
// viobbsterm), which take `--size`.
bool IsTextModeTerminalOfTheSuite(const std::string& program);

// The terminal a session starts without --term: the windowed VT100 terminal
// when kaltrix was started without a terminal on its standard input (from a
// desktop entry) and a display is there, else the text-mode one.
std::string DefaultTerminal(bool displayPresent, bool standardInputIsTerminal);

}  // namespace host
