// viobbsterm: the text-mode ANSI-BBS terminal, 25 x 80.
#include "tterm/emulation/ansibbs_term.h"
#include "tterm/vio/vio_text_program.h"

namespace {

char termName[] = "ansibbs";

}  // namespace

int main() { return RunTextTerminal<ASNIbbsTerm>(25, 80, termName, "VIO ANSI"); }
