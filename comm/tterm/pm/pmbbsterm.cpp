// pmbbsterm: the windowed ANSI-BBS terminal.
#include "corelib/thread.h"
#include "tterm/pm/pm_program.h"
#include "tterm/pm/pmbbsterm_stat_bar.h"
#include "tterm/emulation/ansibbs_term.h"

namespace {

StatusBar* MakeStatusBar(unsigned long parent, int id) { return new pmbbstermStatBar(parent, id); }

constexpr unsigned long kWriteThreadStack = 16384;

class WindowBbsTerm : public PMTerm, public ASNIbbsTerm {
public:
    WindowBbsTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : Terminal(physical, virtualSize, 500),
          PMTerm("pmbbsterm", &statusBar, physical, virtualSize, "pmbbsterm", MakeStatusBar, "ansibbs",
                 "comm.ini", 1),
          ASNIbbsTerm(2, physical, virtualSize),
          writeThread(this, &PMTerm::WriteOperation, kWriteThreadStack) {
        SetNormalColours(normalForeground, normalBackground);
        bbsFlag = 1;
        ClearScreen();
        previousWriteThread = ReplaceWriteThread(&writeThread);
    }
    ~WindowBbsTerm() override {
        StopTerminal();
        StopWriteThread();
        writeThread.Join();
        ReplaceWriteThread(previousWriteThread);
        delete statusBar;
    }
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
    void EmulationWriteLoop() override { ASNIbbsTerm::WriteLoop(); }

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
    MemberThread<PMTerm> writeThread;
    Thread* previousWriteThread = nullptr;
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowBbsTerm>(argc, argv, "pmbbsterm.Err"); }
