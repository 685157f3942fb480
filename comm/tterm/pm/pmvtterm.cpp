// pmvtterm: the windowed VT100 terminal.
#include "tterm/pm/pm_program.h"
#include "tterm/pm/status_bar.h"
#include "tterm/emulation/vt100_term.h"

namespace {

StatusBar* MakeStatusBar(unsigned long parent, int id) { return new StatusBar(parent, id); }

// bbsFlag keeps its 0 here, so the cursor is a bar, and the last constructor argument of 0 keeps
// the program's menus off the right mouse button.
class WindowVtTerm : public PMTerm {
public:
    WindowVtTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : PMTerm("pmvtterm", &statusBar, physical, virtualSize, "pmvtterm", MakeStatusBar, "VT100",
                 "comm.ini", 0),
          emulation(*this, 2) {
        SetNormalColours(emulation.normalForeground, emulation.normalBackground);
        ClearScreen();
    }
    ~WindowVtTerm() override {
        // Bytes still arriving would go to the emulation, which is destroyed before PMTerm's own
        // destructor runs.
        StopTerminal();
        // The factory made the bar with new, and this class deletes it.
        delete statusBar;
    }
    const char* GetFrontEndName() override { return "pmvtterm"; }

    VT100Term emulation;  // drives the window's terminal

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowVtTerm>(argc, argv, "pmvtterm.Err"); }
