// Which program --term NAME starts: a path when NAME holds a '/'; else the
// entry of comm.ini's Terminals table with that display name ("VIO VT100");
// else a program of that name beside comm's own executable; else on PATH.
#pragma once

#include <string>

namespace host {

// The program's path, or empty with error set.
std::string FindTerminalProgram(const std::string& name, const std::string& iniFile, std::string& error);

// The comm.ini to read: the one given, else ./comm.ini, else the one beside
// comm; empty when there is none.
std::string FindIniFile(const std::string& given);

// The TERM a program on the line should see for this terminal: "ansi" for
// the ANSI-BBS terminals (viobbsterm, pmbbsterm, "VIO ANSI", "PM ANSI"),
// "vt100" for the others.
std::string TerminalType(const std::string& name);

}  // namespace host
