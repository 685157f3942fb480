/*
 * Binds a terminal key object to its VIOTerm; RunRexx does nothing.
 */
#include "tterm/viokeyobject.h"

VIOKeyObject::VIOKeyObject(Terminal& terminal, const char* termName, VIOTerm* owner)
    : TermKeyObject(terminal, termName), owner_(owner) {}

void VIOKeyObject::RunRexx(char*) {}
