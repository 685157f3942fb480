// The setup program's three jobs, run one after the other in the install
// directory (the current directory, ending in '/'): the modem list, the
// server and user profiles, and the desktop objects. No job stops on a
// failure: each one is added to `problems` and the sequence goes on.
#pragma once

#include <string>
#include <vector>

namespace setup {

inline constexpr const char* ModemListFile = "modem.lst";
inline constexpr const char* ServerProfileFile = "comm.ini";

// The current directory with a '/' appended ("/" for the root).
std::string InstallDirectory();

// Writes "modem.lst" from its start.
void WriteModemList(std::vector<std::string>& problems);

}  // namespace setup
