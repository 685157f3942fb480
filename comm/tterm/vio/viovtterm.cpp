// viovtterm: the text-mode VT100 terminal, its window's size (at least 24 x 80)
// unless --size says otherwise.
#include "tterm/emulation/vt100_term.h"
#include "tterm/vio/vio_text_program.h"

namespace {

char termName[] = "vt100";

}  // namespace

int main(int argc, char** argv) {
    return RunTextTerminal<VT100Term>(argc, argv, screen_size::Choice{}, termName, "VIO VT100");
}
