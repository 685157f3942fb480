// kaltrix: the host of a terminal session (see session.h).
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "host/session/gui.h"
#include "host/session/host_signals.h"
#include "host/session/options.h"
#include "host/session/session.h"
#include "host/session/terminal_program.h"
#include "host/dialing/call_supervisor.h"
#include "host/dialing/phonebook_screen.h"
#include "host/lines/serial_devices.h"
#include "host/session/line_settings.h"
#include "host/session/session_profile.h"
#include "host/session/terminfo_directory.h"
#include "host/session/user_terminal.h"

using namespace host;

// Tries the one-shot commands in a fixed order, each returning its own exit code, and only then
// prepares and runs a session. If several are given, the first one tested here wins, so help comes
// before version and both come before anything that touches a device or a window.
int main(int argc, char** argv) {
    OptionsResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "kaltrix: %s\n", parsed.error.c_str());
        return 1;
    }
    if (parsed.options->help) {
        std::fputs(OptionsUsage(), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::puts("kaltrix " KALTRIX_VERSION);
        return 0;
    }
    if (parsed.options->installTerminfo) {
        std::string error;
        std::vector<std::string> copied = InstallTerminfoInHome(error);
        // An empty list is what counts as failure; error is looked at only then.
        if (copied.empty()) {
            std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
            return 1;
        }
        for (const std::string& entry : copied) std::printf("%s\n", entry.c_str());
        return 0;
    }
    if (parsed.options->phonebook) return RunPhonebook(*parsed.options);
    if (!parsed.options->entry.empty()) return CallEntry(*parsed.options);
    if (!parsed.options->phonebookScreen.empty())
        return RunPhonebookScreen(ConfiguredPhonebookPath(parsed.options->iniFile), parsed.options->phonebookScreen);
    if (!parsed.options->phonebookCall.empty()) return CallBesideSession(*parsed.options);
    // Read after the phonebook commands, so they run without it. When set, it replaces what
    // callReport held.
    if (const char* report = std::getenv("KALTRIX_CALL_REPORT")) parsed.options->callReport = report;
    if (parsed.options->listDevices) {
        std::fputs(DescribeSerialDevices(ListSerialDevices()).c_str(), stdout);
        return 0;
    }
    if (parsed.options->settings) {
        std::string error;
        Gui* gui = StartGui(true, error);
        if (!gui) {
            std::fprintf(stderr, "kaltrix: %s\n", error.c_str());
            return 1;
        }
        int code = gui->RunSettings(*parsed.options);
        // The toolkit is stopped before this return as well, as it is after a session.
        StopGui();
        return code;
    }
    if (!parsed.options->terminalGiven) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A display variable that is set but empty counts as no display. The choice also depends
        // on whether standard input is a terminal.
        parsed.options->terminal =
            DefaultTerminal((x11 && *x11) || (wayland && *wayland), isatty(STDIN_FILENO));
    }
    // The line's own settings in the profile; a profile that may not be
    // believed is the session's to refuse.
    {
        std::string error, problems;
        corelib::ProfileLayers profile = FindProfile(parsed.options->iniFile, error);
        if (error.empty()) ApplyLineSettings(*parsed.options, profile, problems);
        // Bad profile values only cause a warning, and it is printed before the session starts,
        // while the user's screen is still free.
        if (!problems.empty()) std::fprintf(stderr, "kaltrix: left out of comm.ini: %s\n", problems.c_str());
    }
    // Made before the session and outliving it, so that the screen can be put back after the
    // session is gone.
    UserTerminal userTerminal;
    int exitCode = 1;
    std::string failure, notice;
    bool resetScreen = false;
    // The session runs on this thread; the host's windows, when it needs
    // them, on the toolkit's own (gui.h), which inherits the blocked signals.
    BlockHostSignals();
    {
        // The inner block ends the session's life before StopGui runs. What is needed afterwards,
        // such as the failure text and the screen flag, is therefore copied out first.
        Session session(*parsed.options);
        exitCode = session.Run();
        failure = session.Failure();
        notice = session.EndNotice();
        resetScreen = session.ScreenLeftTakenOver();
    }
    StopGui();
    // The reset comes before the restore, and both come before the closing message, which would
    // otherwise go to a screen about to be changed. A failure takes precedence over a notice, so
    // at most one of them is printed.
    if (resetScreen) userTerminal.ResetScreen();
    userTerminal.Restore();
    if (!failure.empty())
        std::fprintf(stderr, "kaltrix: %s\n", failure.c_str());
    else if (!notice.empty())
        std::fprintf(stderr, "kaltrix: %s\n", notice.c_str());
    return exitCode;
}
