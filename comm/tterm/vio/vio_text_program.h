// The start and the end of a text-mode terminal program, shared by viovtterm
// and viobbsterm: read the command line (`--size ROWSxCOLS` or `--size auto`,
// shared/screen_size.h), build the terminal object (the text-mode front end
// and its emulation over it), open the data pipe (exit code 1 when any of them
// fails, and a line on standard error that says why), size and clear the
// screen, hand both pipes to the event loop, run the keyboard loop in it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"
#include "shared/screen_size.h"
#include "tterm/vio/vio_term.h"

// Why the data pipe's Open failed, in words.
inline const char* PipeOpenFailure(unsigned long rc) {
    switch (rc) {
        case ERROR_PATH_NOT_FOUND:
            return "no such pipe (is the terminal started by kaltrix?)";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        case ERROR_PIPE_BUSY:
            return "the pipe does not answer";
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return "the pipe directory's name is unusable";
        default:
            return "unexpected error";
    }
}

// The size the command line chooses, or nothing (the reason printed).
inline std::optional<screen_size::Choice> SizeOption(int argc, char** argv, screen_size::Choice size) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            value = argv[++i];
        else if (std::strncmp(argv[i], "--size=", 7) == 0)
            value = argv[i] + 7;
        std::optional<screen_size::Choice> chosen = value ? screen_size::Parse(value) : std::nullopt;
        if (!chosen) {
            std::fprintf(stderr, "%s: %s%s: usage: %s [--size %s]\n", program_invocation_short_name,
                         value ? "--size " : "unknown argument ", value ? value : argv[i],
                         program_invocation_short_name, screen_size::Wanted().c_str());
            return std::nullopt;
        }
        size = *chosen;
    }
    return size;
}

// termName is the key file's and settings' type ("vt100"), frontEndName what
// the host is told (TM_FRONT_END), size the screen without --size.
template <class Emulation>
int RunTextTerminal(int argc, char** argv, screen_size::Choice size, char* termName,
                    const char* frontEndName) {
    std::optional<screen_size::Choice> chosen = SizeOption(argc, argv, size);
    if (!chosen) return 1;
    ScreenSize visible{screen_size::MinRows, screen_size::MinColumns};
    ScreenSize virtualSize = visible;
    // The front end is the terminal its emulation drives; the emulation
    // attaches itself, so the loop's bytes reach it through Receive().
    VIOTerm terminal(visible, virtualSize, termName, frontEndName);
    Emulation emulation(terminal, 2);
    if (emulation.rc != 0) {
        std::fprintf(stderr, "%s: cannot start the terminal: out of memory\n", program_invocation_short_name);
        return 1;
    }
    if (!terminal.DataPipe() || terminal.DataPipe()->Open() != 0) {
        const char* directory = corelib::PipeDirectory();
        std::fprintf(
            stderr, "%s: cannot open the data pipe \"CommPipe\" in %s: %s\n", program_invocation_short_name,
            *directory ? directory : "(no pipe directory)",
            PipeOpenFailure(terminal.DataPipe() ? terminal.DataPipe()->rc : ERROR_NOT_ENOUGH_MEMORY));
        return 1;
    }
    // The status line first, so the screen is sized once for the rows it leaves.
    if (VIOTerm::StatusLineWanted()) terminal.ShowStatusLine(true);
    terminal.ChooseSize(*chosen);
    terminal.ClearScreen();
    terminal.MoveCursor(terminal.Total().row - 1, 0);
    // Drawn before the start-up hint goes on the bottom line, which a change there would take away.
    terminal.DrawDamage();
    terminal.StartServing();
    terminal.ReadLoop();
    return 0;
}
