// The terminal's key object: key-program output to the host.
#include "tterm/host_link/term_key_object.h"

TermKeyObject::TermKeyObject(Terminal& owner, const char* base) : KEY_OBJECT(base), terminal(owner) {}

void TermKeyObject::Write(unsigned char c) { terminal.SendByteToHost(static_cast<char>(c)); }

void TermKeyObject::Write(unsigned char* s) {
    if (s != nullptr) terminal.SendToHost(reinterpret_cast<char*>(s), 0);
}
