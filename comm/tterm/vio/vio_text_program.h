// The start and the end of a text-mode terminal program, shared by viovtterm
// and viobbsterm: build the terminal object (the text-mode front end over
// one emulation), open the data pipe (exit code 1 when either fails, and a
// line on standard error that says why), clear the screen, hand both pipes
// to the event loop, run the keyboard loop in it.
#pragma once

#include <cerrno>
#include <cstdio>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"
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

// The program's terminal object: the bytes the loop reads go to the emulation.
template <class Emulation>
class TextTerminal final : public VIOTerm, public Emulation {
public:
    TextTerminal(ScreenSize& visible, ScreenSize& virtualSize, char* termName, const char* frontEndName)
        : Terminal(visible, virtualSize, DefaultHistoryLines),
          VIOTerm(visible, virtualSize, termName),
          Emulation(2, visible, virtualSize),
          frontEndName_(frontEndName) {}
    ~TextTerminal() override { this->StopWriteThread(); }
    void Receive(const unsigned char* bytes, unsigned length) override { this->WriteBlock(bytes, length); }
    const char* GetFrontEndName() override { return frontEndName_; }

private:
    const char* frontEndName_;
};

// termName is the key file's and settings' type ("vt100"), frontEndName what
// the host is told (TM_FRONT_END).
template <class Emulation>
int RunTextTerminal(unsigned rows, unsigned columns, char* termName, const char* frontEndName) {
    ScreenSize visible{rows, columns};
    ScreenSize virtualSize{rows, columns};
    TextTerminal<Emulation> terminal(visible, virtualSize, termName, frontEndName);
    if (terminal.rc != 0) {
        std::fprintf(stderr, "%s: cannot start the terminal: out of memory\n", program_invocation_short_name);
        return 1;
    }
    if (!terminal.dataPipe || terminal.dataPipe->Open() != 0) {
        const char* directory = corelib::PipeDirectory();
        std::fprintf(stderr, "%s: cannot open the data pipe \"CommPipe\" in %s: %s\n",
                     program_invocation_short_name, *directory ? directory : "(no pipe directory)",
                     PipeOpenFailure(terminal.dataPipe ? terminal.dataPipe->rc : ERROR_NOT_ENOUGH_MEMORY));
        return 1;
    }
    terminal.ClearScreen();
    terminal.MoveCursor(virtualSize.row - 1, 0);
    // Drawn before the start-up hint goes on the bottom line, which a change there would take away.
    terminal.DrawDamage();
    terminal.StartServing();
    terminal.ReadLoop();
    return 0;
}
