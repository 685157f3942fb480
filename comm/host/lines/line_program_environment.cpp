/*
 * Works out how a line program's environment must differ from the one it inherits. The variables
 * to remove are the same for every character set, while the locale to set depends on it.
 * PtyLine::Start passes both lists on to the child process it spawns.
 */
#include "host/lines/line_program_environment.h"

#include "host/lines/line_charset.h"

namespace host {

namespace {

// What the user's terminal tells its programs about itself. COLUMNS and
// LINES would override the pseudo-terminal's size in curses programs;
// TERMCAP and TERMINFO describe the user's terminal, not ours.
const std::vector<std::string>& UserTerminalVariables() {
    // Built on the first call and shared afterwards; the caller copies it into its result. An
    // entry ending in * stands for a prefix, so KITTY_* covers every name that begins with KITTY_.
    static const std::vector<std::string> names = {"TERM_PROGRAM",
                                                   "TERM_PROGRAM_VERSION",
                                                   "TERM_SESSION_ID",
                                                   "TMUX",
                                                   "TMUX_PANE",
                                                   "STY",
                                                   "WINDOW",
                                                   "COLORTERM",
                                                   "VTE_VERSION",
                                                   "WINDOWID",
                                                   "KONSOLE_*",
                                                   "GNOME_TERMINAL_*",
                                                   "ITERM_*",
                                                   "KITTY_*",
                                                   "ALACRITTY_*",
                                                   "WEZTERM_*",
                                                   "TERMINATOR_*",
                                                   "WT_SESSION",
                                                   "WT_PROFILE_ID",
                                                   "LC_TERMINAL",
                                                   "LC_TERMINAL_VERSION",
                                                   "COLUMNS",
                                                   "LINES",
                                                   "TERMCAP",
                                                   "TERMINFO"};
    return names;
}

}  // namespace

// There are three outcomes. Code page 437 gets the C locale; otherwise a user locale that is
// already UTF-8 is left alone, with its language; and if it is not, as with LANG=C and UTF-8
// chosen by hand, C.UTF-8 is set. LC_ALL goes with LANG because an inherited LC_ALL or LC_CTYPE
// would win over LANG alone.
EnvironmentChange LineProgramEnvironment(Charset charset) {
    EnvironmentChange change;
    change.removed = UserTerminalVariables();
    if (charset == Charset::Cp437)
        change.set = {"LANG=C", "LC_ALL=C"};
    else if (!UserLocaleIsUtf8())
        change.set = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    return change;
}

}  // namespace host
