// RexxControlBase: runs REXX scripts, each on a thread of its own, and
// shows them in the control window: a container with one record per
// running script, a pop-up menu to show a script's output and trace windows
// or to stop it, and file drops that start scripts. The program derives
// from it: it names the macro directory, makes the sessions (CreateSession)
// and registers, on each script's thread (RxThreadStart), the "RxComIO"
// exit and the subcommand environment that every script is started with.
//
// Threads: the control window and its records live on the GUI thread, and
// every change to the records and to `sessions` is made there; a start from
// another thread sends its record there. Each script ends with a message to
// the control window, which removes its record and destroys its session.
// Destroying the control halts every script still running (ShutDown) and
// returns once all have ended; meanwhile the GUI thread keeps delivering
// messages, which the ending scripts need.
//
// The interpreter runs each script with the exits "RxComIO" for RXSIO (SAY,
// trace, PULL) and RXINI (the script starts; see RexxSessionBase on
// halting); an unknown function name is an error of the script, never a
// program started.
#pragma once

#include "corelib/semaphore.h"
#include "rexx/rexx_session_base.h"
#include "rexx/rexxctl_ids.h"
#include "rexx/script_thread.h"
#include "rexx/winsupp/cont_win.h"
#include "window/window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rexx {

// The name of the I/O exit every script is started with.
inline constexpr char ComIoExitName[] = "RxComIO";

// A record of the control's container: the mini record (icon text = the
// file name, icon = the running icon), then what the columns show.
struct ContRexxSession {
    winlib::MiniRecord core;
    RexxSessionBase* session;
    char state_text[8];     // "Active"
    const char* file;       // column "File"
    const char* state;      // column "State": state_text
    winlib::HPOINTER icon;  // column "Icon"
};

// A tokenised image held in memory, as StartImageFile takes it.
struct ScriptImage {
    unsigned long length;
    const char* data;
};

class RexxControlBase {
public:
    // The window: a ContWin of frame id `frame_id` at (x, y, cx, cy) with
    // the program's icon `icon_id`, hidden, owned by `parent`; `environment`
    // is the subcommand environment of every script. The third argument is
    // not used.
    RexxControlBase(winlib::BaseWindow* parent, const char* title, unsigned long, unsigned long frame_id,
                    long x, long y, long cx, long cy, long icon_id, const char* environment);
    // HaltAll, then the window goes.
    virtual ~RexxControlBase();
    RexxControlBase(const RexxControlBase&) = delete;
    RexxControlBase& operator=(const RexxControlBase&) = delete;

    // Halts every script still running and returns once all have ended. The
    // destructor does it too, but by then a derived class's hooks are gone:
    // a derived class whose RxThreadEnd needs its own members calls it in its
    // destructor.
    void HaltAll();
    // On a thread of HaltAll's: shuts the sessions down one after
    // the other, then posts `done`.
    virtual void ShutDown(EventSemaphore* done);
    // Where scripts named without a directory are looked for.
    virtual const char* MacroDirectory() = 0;
    // Makes the session of a script that starts on `thread`; `image` is the
    // ScriptImage of StartImageFile, else null.
    virtual RexxSessionBase* CreateSession(const char* file, ScriptThread* thread, void* reserved,
                                           EventSemaphore* done, void* image) = 0;
    // The script threads' priority as class * 100 + delta; 0 leaves it.
    virtual long GetThreadPR() { return 0; }
    // On the script's thread, before the script runs and after it ended.
    virtual void RxThreadStart(RexxSessionBase*) {}
    virtual void RxThreadEnd(RexxSessionBase*) {}
    // The source of macro `name` for StartMacro; none when there is no such
    // macro.
    virtual std::optional<std::string> MacroSource(const char* name);

    // Start a script; with `wait` the call returns when it has ended. A file
    // named without '/' is looked for in the macro directory.
    void StartMacro(const char* name, char wait, void* reserved);
    void StartProgramFile(const char* file, char wait, void* reserved);
    void StartImageFile(const char* name, void* image, char wait, void* reserved);
    void StartFunctionFile(const char*, char, void*) {}

    void AddEntry(RexxSessionBase* session);
    // Finds the record when none is given.
    void RemoveEntry(RexxSessionBase* session, ContRexxSession* record);
    void SetPos(long* rect);
    void DoPopup(ContRexxSession* record, int from_container);
    winlib::MRESULT DoDragOver(winlib::ContainerDragInfo* info);
    void DoDrop(winlib::ContainerDragInfo* info);
    // A finished session's trace window, kept open for the user until the
    // control goes (GUI thread).
    void KeepTraceWindow(std::unique_ptr<ListWin> window);
    winlib::MRESULT MessageHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);

    using Search = bool (RexxControlBase::*)(ContRexxSession* record, void* argument);
    // The first record, depth first from `record` (null: the first one), for
    // which `match` answers true; null when none does.
    ContRexxSession* searchCnr(Search match, void* argument, ContRexxSession* record);
    bool searchMatch(ContRexxSession* record, void* argument);
    bool searchSelect(ContRexxSession* record, void* argument);
    bool searchSource(ContRexxSession* record, void* argument);

    // Where the messages go: the client of the window.
    winlib::HWND ControlWindow() const;
    winlib::HWND Container() const;
    // The module whose resources these are ("rexxctl").
    static unsigned long ResourceModule();
    // What the script thread runs.
    void RunScript(ScriptThread& thread);

    winlib::BaseWindow* parent;
    ContWin* window = nullptr;
    winlib::WinEventHandler handler;
    winlib::HPOINTER running_icon = 0;
    winlib::HPOINTER second_icon = 0;
    std::vector<RexxSessionBase*> sessions;
    std::vector<std::unique_ptr<ListWin>> kept_traces;  // trace windows of sessions that have ended
    RexxSessionBase* search_target = nullptr;
    winlib::HWND popup_menu = 0;
    ContRexxSession* popup_record = nullptr;
    std::string environment;

private:
    void StartScript(ScriptKind kind, const char* name, void* image, char wait, void* reserved);
    void InitColumns();
    // The script of a program file: the name as given, or in the macro
    // directory.
    std::string ProgramPath(const std::string& name);
    ContRexxSession* FirstRecord();
    ContRexxSession* NextRecord(ContRexxSession* record);
    void SetEmphasis(ContRexxSession* record, bool on, unsigned long emphasis);
    void SetView(unsigned long attributes);
    ListWin* MakeSessionWindow(RexxSessionBase* session, bool error);
    // "Run script...": a script file chosen in a file dialog starts.
    void ChooseAndRunScript();
    void WindowClosed(RexxSessionBase* session);
    void ShowSessionWindow(bool error);
    void ScriptEnded(RexxSessionBase* session);
    RexxSessionBase* BeginShutDown();
    void EndShutDown(RexxSessionBase* session);

    // The session the shutdown thread is halting: its end waits until the
    // halt has returned.
    RexxSessionBase* shuttingDown_ = nullptr;
    bool endedWhileShuttingDown_ = false;
};

}  // namespace rexx
