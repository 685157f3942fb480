// viovtterm: the text-mode VT100 terminal, 24 x 80.
#include "tterm/vio/vio_text_program.h"
#include "tterm/emulation/vt100_term.h"

namespace {

char termName[] = "vt100";

class TextVtTerm : public VIOTerm, public VT100Term {
public:
    TextVtTerm(ScreenSize& visible, ScreenSize& virtualSize)
        : Terminal(visible, virtualSize, 500),
          VIOTerm(visible, virtualSize, termName),
          VT100Term(2, visible, virtualSize) {}
    const char* GetFrontEndName() override { return "VIO VT100"; }
};

}  // namespace

int main() { return RunTextTerminal<TextVtTerm>(24, 80); }
