// Where the terminfo entries of our terminals live, for the TERMINFO_DIRS of
// a program that kaltrix runs: the data directory beside kaltrix's own executable
// (<bin>/../share/kaltrix/terminfo, in the build tree and in an installed
// one), else the installed data directory compiled in.
#pragma once

#include <string>
#include <vector>

namespace host {

std::string TerminfoDirectory();

// TERMINFO_DIRS for the program: our directory first, then the caller's list
// (`inherited`, may be empty), then the system's own database (the empty
// entry), so that a program that sets another TERM still finds it.
std::string TerminfoSearchPath(const std::string& inherited);

// Copies our compiled entries into the user's ~/.terminfo, where ncurses
// finds them without TERMINFO_DIRS (kaltrix --install-terminfo, for a suite
// run from its build tree); an entry there of the same name is replaced.
// The entries copied, or nothing with error set.
std::vector<std::string> InstallTerminfoInHome(std::string& error);

}  // namespace host
