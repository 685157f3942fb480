// viobbsterm: the text-mode ANSI-BBS terminal, 25 x 80 as boards expect
// unless --size says otherwise.
#include "tterm/emulation/ansibbs_term.h"
#include "tterm/vio/vio_text_program.h"

namespace {

char termName[] = "ansibbs";

}  // namespace

int main(int argc, char** argv) {
    return RunTextTerminal<ASNIbbsTerm>(argc, argv, screen_size::Choice{false, {25, 80}}, termName,
                                        "VIO ANSI");
}
