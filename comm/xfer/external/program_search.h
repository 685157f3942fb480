// Where an outside transfer program is: the current directory first, as a
// user who put a program beside the session expects, then the suite's own
// bin/ (m2zmodem lies there), then the directories of PATH.
#pragma once

#include <string>

namespace xfer_external {

// The full name of the executable regular file `program`, or "" when none
// is found.
std::string FindProgram(const std::string& program);

}  // namespace xfer_external
