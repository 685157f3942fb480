// viovtterm: the text-mode VT100 terminal, 24 x 80.
#include "tterm/vio/vio_text_program.h"
#include "tterm/emulation/vt100_term.h"

namespace {

char termName[] = "vt100";

}  // namespace

int main() { return RunTextTerminal<VT100Term>(24, 80, termName, "VIO VT100"); }
