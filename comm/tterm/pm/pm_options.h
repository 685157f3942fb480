// The command line of the windowed terminal programs, read in two passes.
// The first, before the window exists, reads the sizes: "-VR" n, "-VC" n
// (virtual rows and columns: the buffer), "-PR" n, "-PC" n (physical rows and
// columns: the window); each value is the next argument read as a decimal
// number, each size is kept within 10 to 400, and the default is 24 x 80.
// The second, once the window exists, reads the jump limit: "-jlim" n, or
// "-nojump" (-1), which also ends the reading. Options are case-sensitive,
// unknown arguments are skipped, and an option without its value changes
// nothing.
#pragma once

#include "tterm/emulation/terminal.h"

struct PMSizes {
    ScreenSize physical{24, 80};
    ScreenSize virtualSize{24, 80};
};

PMSizes ReadSizeOptions(int argc, const char* const* argv);

// The jump limit after the second pass, starting from `current`.
int ReadJumpOptions(int argc, const char* const* argv, int current);
