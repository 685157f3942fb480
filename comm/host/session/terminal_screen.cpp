/*
 * Decides the screen size of a session's terminal from the option, the profile's value or the
 * emulation, in that order, and then applies the choice to the user's window if the terminal draws
 * there.
 */
#include "host/session/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

// The user's terminal, on which a text-mode terminal draws: kaltrix's own.
std::optional<screen_size::Size> UserWindow() {
    // Gives nothing when output is redirected, and also when the terminal reports 0 rows or
    // columns, which is no usable size.
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
        size.ws_col == 0)
        return std::nullopt;
    return screen_size::Size{size.ws_row, size.ws_col};
}

}  // namespace

TerminalScreen ChooseTerminalScreen(const std::optional<screen_size::Choice>& option,
                                    const std::string& profileValue, Emulation emulation, bool textMode,
                                    std::string& warning) {
    TerminalScreen screen;
    screen.choice =
        emulation == Emulation::AnsiBbs ? screen_size::Choice{false, {25, 80}} : screen_size::Choice{};
    std::optional<screen_size::Choice> profile;
    // Read even when an option overrides it, so a bad profile value is still reported. `warning`
    // is otherwise left untouched.
    if (!profileValue.empty() && !(profile = screen_size::Parse(profileValue)))
        warning = "\"ScreenSize\" " + profileValue + " is not " + screen_size::Wanted() + "; left aside";
    if (option)
        screen.choice = *option;
    else if (profile)
        screen.choice = *profile;
    screen.first = textMode ? screen_size::For(screen.choice, UserWindow()) : screen_size::Size{};
    return screen;
}

}  // namespace host
