// The screen the session gives its terminal: the size a text-mode terminal
// of the suite is started with (`--size`, else comm.ini's "ScreenSize",
// else its emulation's own: the window's for VT100, 25 x 80 for ANSI-BBS),
// and the size the line starts with, before the terminal tells its own:
// that choice applied to the user's terminal for a text-mode terminal, 24 x 80
// for the others.
#pragma once

#include <optional>
#include <string>

#include "host/session/terminal_names.h"
#include "shared/screen_size.h"

namespace host {

struct TerminalScreen {
    screen_size::Choice choice;
    screen_size::Size first;
};

// `profileValue` is comm.ini's "ScreenSize" (empty: none); one that does not
// read is left aside, and `warning` says so.
TerminalScreen ChooseTerminalScreen(const std::optional<screen_size::Choice>& option,
                                    const std::string& profileValue, Emulation emulation, bool textMode,
                                    std::string& warning);

}  // namespace host
