// Where an outside transfer program is: the current directory first, then
// the directories of PATH, as a user who put a program beside the session
// expects.
#pragma once

#include <string>

namespace xfer_external {

// The full name of the executable regular file `program`, or "" when none
// is found.
std::string FindProgram(const std::string& program);

}  // namespace xfer_external
