// pmvtterm: the windowed VT100 terminal.
#include "corelib/thread.h"
#include "tterm/PM/pm_program.h"
#include "tterm/vt100_term.h"

namespace {

constexpr unsigned long kWriteThreadStack = 32768;

class WindowVtTerm : public PMTerm, public VT100Term {
public:
    WindowVtTerm(ScreenSize& physical, ScreenSize& virtualSize)
        : Terminal(physical, virtualSize, 500),
          PMTerm("pmvtterm", &statusBar, physical, virtualSize, "pmvtterm", nullptr, "VT100", "comm.ini", 0),
          VT100Term(2, physical, virtualSize),
          writeThread(this, &PMTerm::WriteOperation, kWriteThreadStack) {
        SetNormalColours(normalForeground, normalBackground);
        ClearScreen();
        previousWriteThread = ReplaceWriteThread(&writeThread);
    }
    ~WindowVtTerm() override {
        StopWriteThread();
        writeThread.Join();
        ReplaceWriteThread(previousWriteThread);
    }
    const char* GetFrontEndName() override { return "pmvtterm"; }

protected:
    void EmulationWriteLoop() override { VT100Term::WriteLoop(); }

private:
    StatusBar* statusBar;  // filled by PMTerm's construction, before this class's members
    MemberThread<PMTerm> writeThread;
    Thread* previousWriteThread = nullptr;
};

}  // namespace

int main(int argc, char** argv) { return RunWindowTerminal<WindowVtTerm>(argc, argv, "pmvtterm.Err"); }
