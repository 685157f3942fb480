// RexxSessionBase: one running REXX script as the control window shows it:
// its name, its thread, its output window and its error/trace window, the
// dialog that asks the user for a line, and the means to halt it. The
// program derives its sessions from it and makes them in the control's
// CreateSession; its "RxComIO" exit finds the running script's session with
// Current() and sends SAY lines to PushToOutWin, trace and error lines to
// PushToErrorWin, and PULL to GetUserInput.
//
// Threads: the constructor and destructor run where the control makes and
// removes sessions; the windows are made and destroyed on the GUI thread
// (the constructor sends for them). PushToOutWin, PushToErrorWin,
// GetUserInput and ScriptRunning are for the script's thread; Halt for any.
//
// Halting: the interpreter halts a script when its thread gets a SIGINT,
// which it then takes for that script alone. The thread lets SIGINT in, the
// signal is sent once at most (a second one while the halt is pending would
// undo it), and only once the interpreter has its handler in place: the
// "RxComIO" exit tells ScriptRunning() at the script's initialisation, and a
// halt asked for before then is carried out there. Halt also posts
// halt_event and ends the wait for an input dialog's answer, so a script
// waiting on either stops waiting.
#pragma once

#include "corelib/semaphore.h"
#include "rexx/script_thread.h"
#include "rexx/winsupp/list_win.h"
#include "window/window.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <string>

namespace rexx {

class RexxControlBase;

class RexxSessionBase {
public:
    // The rectangle of every session window, set by the control.
    static long x, y, cx, cy;

    // Asks the control for the error window and the output window.
    RexxSessionBase(const char* file, ScriptThread* thread, RexxControlBase* control, void* reserved,
                    EventSemaphore* done, void* user);
    // After an error output, unless the script was shut down, shows the error
    // window and tells the user before the windows go. Waits for the thread.
    virtual ~RexxSessionBase();
    RexxSessionBase(const RexxSessionBase&) = delete;
    RexxSessionBase& operator=(const RexxSessionBase&) = delete;

    // Halts the script without the notice at its end, and waits until its
    // thread has ended.
    virtual void ShutDown();

    // The session of the script that runs on the calling thread, or null.
    static RexxSessionBase* Current();

    // Script side.
    void PushToOutWin(const char* line);
    void PushToErrorWin(const char* line);
    // Asks for a line in the input dialog, with the output window shown
    // meanwhile; `length` gets the line's length. An empty line when the
    // dialog is cancelled or the script halted. The script waits for the
    // answer, not the windows: the dialog is modal to its script alone, so
    // several scripts may ask at once and the window thread never waits in
    // a loop of its own for one of them.
    const char* GetUserInput(int& length);
    // The interpreter runs the script now and takes halts.
    void ScriptRunning();

    // Any thread.
    void Halt();
    bool Ended() const { return ended.load(); }

    void* user;
    std::string file;
    void* reserved;
    ScriptThread* thread;
    EventSemaphore halt_event;
    EventSemaphore* done;
    RexxControlBase* control;
    std::atomic<bool> halted{false};
    ListWin* error_window = nullptr;
    ListWin* output_window = nullptr;
    std::string error_title;
    std::string output_title;
    std::atomic<bool> has_error_output{false};
    std::atomic<bool> notify_at_end{true};
    std::atomic<winlib::HWND> input_dialog{0};
    std::string input_text;
    int open_windows = 0;
    winlib::WinEventHandler error_handler;
    winlib::WinEventHandler output_handler;
    winlib::WinEventHandler user_in_handler;

protected:
    // Has the interpreter halt the script; by default a SIGINT to its thread,
    // under the rules above.
    virtual void HaltInterpreter();

private:
    friend class RexxControlBase;
    // On the script's thread, before the interpreter starts.
    void Begin();
    // RexxStart has returned: no halt signal may follow.
    void InterpreterEnded();
    void End();
    void SendHaltSignal();

    winlib::MRESULT ErrorMessHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    winlib::MRESULT OutMessHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    winlib::MRESULT UserInMessHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    void Push(ListWin* window, const char* line);

    std::mutex promptLock_;
    std::string lastOutput_;  // the script's last SAY line: the PULL dialog's question

    std::atomic<bool> ended{false};
    // Posted when the input dialog is answered, cancelled or the script halted.
    EventSemaphore inputAnswered_;
    std::mutex haltLock_;
    bool interpreterRunning_ = false;
    bool haltSignalSent_ = false;
    pthread_t scriptThread_{};
};

}  // namespace rexx
