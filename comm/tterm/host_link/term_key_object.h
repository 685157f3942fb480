// The terminal's key object: runs the key program for one terminal and sends
// its output down that terminal's data pipe to the host. Front ends derive
// from it to add what they do with REXX requests.
#pragma once

#include "keys/keyrun.h"
#include "tterm/emulation/terminal.h"

class TermKeyObject : public KEY_OBJECT {
public:
    // base: the key program's base name, normally the terminal-type name.
    TermKeyObject(Terminal& terminal, const char* base);

    void Write(unsigned char c) override;
    void Write(unsigned char* s) override;

protected:
    Terminal& terminal;
};
