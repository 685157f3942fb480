// The start and the end of a text-mode terminal program, shared by viovtterm
// and viobbsterm: build the terminal object, open the data pipe (exit code 1
// without one), clear the screen, start the threads, run the keyboard loop.
#pragma once

#include "corelib/pipes.h"
#include "tterm/vio_term.h"

template <class Program>
int RunTextTerminal(unsigned rows, unsigned columns) {
    ScreenSize visible{rows, columns};
    ScreenSize virtualSize{rows, columns};
    Program terminal(visible, virtualSize);
    if (!terminal.dataPipe || terminal.dataPipe->Open() != 0) return 1;
    terminal.ClearScreen();
    terminal.MoveCursor(virtualSize.row - 1, 0);
    terminal.StartWriteThread();
    terminal.StartMessageThread();
    terminal.ReadLoop();
    return 0;
}
