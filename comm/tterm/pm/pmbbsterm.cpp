// pmbbsterm: the windowed ANSI-BBS terminal.
#include "tterm/pm/pm_program.h"
#include "tterm/pm/pmbbsterm_stat_bar.h"
#include "tterm/emulation/ansibbs_term.h"

namespace {

StatusBar* MakeStatusBar(unsigned long parent, int id) { return new pmbbstermStatBar(parent, id); }

class WindowBbsTerm : public PMTerm {
public:
    WindowBbsTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : PMTerm("pmbbsterm", &statusBar, physical, virtualSize, "pmbbsterm", MakeStatusBar, "ansibbs",
                 "comm.ini", 1),
          emulation(*this, 2) {
        // The colours are read from the emulation, which is constructed only after the PMTerm
        // base, so they are set here and not passed to PMTerm's constructor.
        SetNormalColours(emulation.normalForeground, emulation.normalBackground);
        bbsFlag = 1;
        ClearScreen();
    }
    ~WindowBbsTerm() override {
        // Members are destroyed before the base class, so the pipes' notifiers must be off before
        // the emulation they feed goes.
        StopTerminal();
        delete statusBar;
    }
    const char* GetFrontEndName() override { return "pmbbsterm"; }

    ASNIbbsTerm emulation;  // drives the window's terminal

private:
    // It has no initializer because one would run after PMTerm's constructor and overwrite the
    // pointer stored there.
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowBbsTerm>(argc, argv, "pmbbsterm.Err"); }
