// pmbbsterm: the windowed ANSI-BBS terminal.
#include "corelib/thread.h"
#include "tterm/PM/pm_program.h"
#include "tterm/ansibbs_term.h"

namespace {

constexpr unsigned long kWriteThreadStack = 16384;

class WindowBbsTerm : public PMTerm, public ASNIbbsTerm {
public:
    WindowBbsTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : Terminal(physical, virtualSize, 500),
          PMTerm("pmbbsterm", &statusBar, physical, virtualSize, "pmbbsterm", nullptr, "ansibbs", "comm.ini",
                 1),
          ASNIbbsTerm(2, physical, virtualSize),
          writeThread(this, &PMTerm::WriteOperation, kWriteThreadStack) {
        SetNormalColours(normalForeground, normalBackground);
        bbsFlag = 1;
        ClearScreen();
        previousWriteThread = ReplaceWriteThread(&writeThread);
    }
    ~WindowBbsTerm() override {
        StopWriteThread();
        writeThread.Join();
        ReplaceWriteThread(previousWriteThread);
    }
    const char* GetFrontEndName() override { return "pmbbsterm"; }

protected:
    void EmulationWriteLoop() override { ASNIbbsTerm::WriteLoop(); }

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
    MemberThread<PMTerm> writeThread;
    Thread* previousWriteThread = nullptr;
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowBbsTerm>(argc, argv, "pmbbsterm.Err"); }
