// The key object of a text-mode terminal: the terminal's key program with its
// output going down the data pipe; REXX requests of key programs are ignored,
// since a text-mode terminal has no macro window to run them in.
#pragma once

#include "tterm/host_link/term_key_object.h"

class VIOTerm;

class VIOKeyObject : public TermKeyObject {
public:
    VIOKeyObject(Terminal& terminal, const char* termName, VIOTerm* owner);
    void RunRexx(char* file) override;

private:
    VIOTerm* owner_;
};
