// pmbbsterm: the windowed ANSI-BBS terminal.
#include "tterm/pm/pm_program.h"
#include "tterm/pm/pmbbsterm_stat_bar.h"
#include "tterm/emulation/ansibbs_term.h"

namespace {

StatusBar* MakeStatusBar(unsigned long parent, int id) { return new pmbbstermStatBar(parent, id); }

class WindowBbsTerm : public PMTerm, public ASNIbbsTerm {
public:
    WindowBbsTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : Terminal(physical, virtualSize, 500),
          PMTerm("pmbbsterm", &statusBar, physical, virtualSize, "pmbbsterm", MakeStatusBar, "ansibbs",
                 "comm.ini", 1),
          ASNIbbsTerm(2, physical, virtualSize) {
        SetNormalColours(normalForeground, normalBackground);
        bbsFlag = 1;
        ClearScreen();
    }
    ~WindowBbsTerm() override {
        StopTerminal();
        delete statusBar;
    }
    void Receive(const unsigned char* bytes, unsigned length) override { WriteBlock(bytes, length); }
    const char* GetFrontEndName() override { return "pmbbsterm"; }

    // The emulation's LEDs are the status bar's.
    void SetLED(int led) override {
        if (statusBar != nullptr) statusBar->SetLED(led);
    }
    void ResetLED(int led) override {
        if (statusBar != nullptr) statusBar->ResetLED(led);
    }

protected:
    void OscReceived(std::string_view text) override { TitleRequested(text); }

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowBbsTerm>(argc, argv, "pmbbsterm.Err"); }
