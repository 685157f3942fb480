// viobbsterm: the text-mode ANSI-BBS terminal, 25 x 80.
#include "tterm/emulation/ansibbs_term.h"
#include "tterm/vio/vio_text_program.h"

namespace {

char termName[] = "ansibbs";

class TextBbsTerm : public VIOTerm, public ASNIbbsTerm {
public:
    TextBbsTerm(ScreenSize& visible, ScreenSize& virtualSize)
        : Terminal(visible, virtualSize, 500),
          VIOTerm(visible, virtualSize, termName),
          ASNIbbsTerm(2, visible, virtualSize) {}
    const char* GetFrontEndName() override { return "VIO ANSI"; }
};

}  // namespace

int main() { return RunTextTerminal<TextBbsTerm>(25, 80); }
