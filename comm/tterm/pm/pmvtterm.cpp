// pmvtterm: the windowed VT100 terminal.
#include "tterm/pm/pm_program.h"
#include "tterm/pm/status_bar.h"
#include "tterm/emulation/vt100_term.h"

namespace {

StatusBar* MakeStatusBar(unsigned long parent, int id) { return new StatusBar(parent, id); }

class WindowVtTerm : public PMTerm, public VT100Term {
public:
    WindowVtTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : Terminal(physical, virtualSize, 500),
          PMTerm("pmvtterm", &statusBar, physical, virtualSize, "pmvtterm", MakeStatusBar, "VT100",
                 "comm.ini", 0),
          VT100Term(2, physical, virtualSize) {
        SetNormalColours(normalForeground, normalBackground);
        ClearScreen();
    }
    ~WindowVtTerm() override {
        StopTerminal();
        delete statusBar;
    }
    void Receive(const unsigned char* bytes, unsigned length) override { WriteBlock(bytes, length); }
    const char* GetFrontEndName() override { return "pmvtterm"; }

    // The emulation's LEDs are the status bar's.
    void SetLED(int led) override {
        if (statusBar != nullptr) statusBar->SetLED(led);
    }
    void ResetLED(int led) override {
        if (statusBar != nullptr) statusBar->ResetLED(led);
    }

protected:
    void OscReceived(std::string_view text) override { TitleRequested(text); }
    void PrivateModeRequested(int mode, bool set) override { SetMouseMode(mode, set); }

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowVtTerm>(argc, argv, "pmvtterm.Err"); }
