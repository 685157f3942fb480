// The start and the end of a windowed terminal program, shared by pmvtterm
// and pmbbsterm: standard error to the error file, the application, the
// size options, the terminal object (window and emulation; exit code 1 when
// it could not be made), the data pipe (exit code 1 without one), the
// jump-limit options and the message loop until the window closes.
#pragma once

#include <cstdio>

#include "tterm/pm/error_file.h"
#include "tterm/pm/led_button.h"
#include "tterm/pm/pm_options.h"
#include "tterm/pm/pm_term.h"
#include "window/window.h"

template <class Program>
int RunWindowTerminal(int argc, char** argv, const char* errorFile) {
    RedirectStandardErrorTo(errorFile);
    winlib::Initialise();
    winlib::Application application(argc, argv);
    winlib::theApplication = &application;
    InstallLED(application.AnchorBlock());
    PMSizes sizes = ReadSizeOptions(argc, argv);
    int code = 0;
    {
        Program terminal(sizes.physical, sizes.virtualSize);
        // The cursor goes to the top-left before the data pipe is read, so
        // that it never moves under output that has already arrived.
        terminal.MoveCursor(sizes.virtualSize.row - 1, 0);
        if (terminal.emulation.rc != 0) {
            std::fprintf(stderr, "%s: cannot start the terminal: out of memory\n", argv[0]);
            code = 1;
        } else if (!terminal.StartTerminal()) {
            std::fprintf(stderr, "%s: cannot open the data pipe of the session (is kaltrix running?)\n",
                         argv[0]);
            code = 1;
        } else {
            terminal.ShowWindow();
            terminal.jumpLimit = ReadJumpOptions(argc, argv, terminal.jumpLimit);
            application.Run();
        }
    }
    winlib::theApplication = nullptr;
    return code;
}
