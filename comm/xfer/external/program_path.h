// The "Path" setting of a module that runs an outside program: a stored
// value wins (a user may point it anywhere); otherwise the program is
// searched for and, once found, stored at once.
#pragma once

#include <string>

namespace xfer_external {

// "" when the profile names none and the program is not found.
std::string ProgramPath(unsigned long profile, const char* application, const char* program);

}  // namespace xfer_external
