// Where the terminfo entries of our terminals live, for the TERMINFO_DIRS of
// a program that kaltrix runs: the data directory beside kaltrix's own executable
// (<bin>/../share/kaltrix/terminfo, in the build tree and in an installed
// one), else the installed data directory compiled in.
#pragma once

#include <string>

namespace host {

std::string TerminfoDirectory();

// TERMINFO_DIRS for the program: our directory first, then the caller's list
// (`inherited`, may be empty), then the system's own database (the empty
// entry), so that a program that sets another TERM still finds it.
std::string TerminfoSearchPath(const std::string& inherited);

}  // namespace host
