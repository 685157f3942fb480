#include "tterm/vio/vio_key_object.h"

VIOKeyObject::VIOKeyObject(Terminal& terminal, const char* termName, VIOTerm* owner)
    : TermKeyObject(terminal, termName), owner_(owner) {}

void VIOKeyObject::RunRexx(char*) {}
