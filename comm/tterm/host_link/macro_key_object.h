// The key object of a terminal that runs the key program's REXX macros: an
// ExecuteRexx statement sends the macro's source, from the macro space the
// key file brought, to the host as TM_RUN_MACRO records; the host runs it.
#pragma once

#include "tterm/host_link/term_key_object.h"

class MacroKeyObject : public TermKeyObject {
public:
    using TermKeyObject::TermKeyObject;
    void RunRexx(char* file) override;
};
