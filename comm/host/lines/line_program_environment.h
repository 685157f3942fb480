// The environment of the program on a pseudo-terminal line. It runs on the
// session's terminal, not on the user's: the variables by which the user's
// terminal (tmux, screen, an X terminal) names itself and its size are taken
// out, and the locale says what the line speaks: the user's own for UTF-8
// when it is a UTF-8 one, else C.UTF-8; the C locale for code page 437.
#pragma once

#include <string>
#include <vector>

#include "host/session/options.h"

namespace host {

struct EnvironmentChange {
    std::vector<std::string> set;      // NAME=value
    std::vector<std::string> removed;  // NAME, or PREFIX_* for every name that starts so
};

EnvironmentChange LineProgramEnvironment(Charset charset);

}  // namespace host
