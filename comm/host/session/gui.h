// The host's windows and the window toolkit they stand on, in a plug-in of
// their own (libkaltrixgui.so) that kaltrix loads with dlopen on first use:
// a session that needs no window - a text-mode terminal's, until its first
// transfer - never maps the toolkit. Needed by the protocol modules (which
// are windows' users themselves: they are loaded only after it), a
// transfer's status box, the REXX control and the settings notebook.
//
// Threads: started for a session, the toolkit runs on a thread of its own;
// for `kaltrix --settings` it runs on the calling thread (RunSettings). The
// calls below may come from any thread unless they say otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class StatusBox;
class StatusObserver;

namespace host {

class HostLog;
class ScriptSet;
class TransferReport;
struct Options;

// The REXX control of a windowed session: made, used and destroyed through
// the toolkit's thread (its destruction shuts its scripts down).
class ScriptWindows {
public:
    virtual ~ScriptWindows() = default;
    virtual void Show() = 0;
    virtual void StartWithArgument(const std::string& path, const std::string& argument) = 0;
    virtual void RunMacro(std::string source) = 0;
};

class Gui {
public:
    virtual ~Gui() = default;
    // A display, not the toolkit's offscreen platform.
    virtual bool OnDisplay() = 0;
    // The host window (host_window.h): every module's host and every
    // transfer's notify window; how many UM_SETUP_CHANGED it has had since
    // the last call; the transfer whose outside program it watches now.
    virtual unsigned long HostWindow() = 0;
    virtual int TakeSetupChanges() = 0;
    virtual void SetTransfer(std::shared_ptr<TransferReport> report) = 0;
    // The terminal's window, which the host's windows stay above.
    virtual void SetOwnerWindow(std::uint32_t window) = 0;
    // Runs `body` (a module's ProcessRequest) on the calling thread with a
    // message queue of the toolkit's, `observer` told of the status boxes it
    // makes meanwhile.
    virtual void RunWithStatusObserver(StatusObserver* observer, const std::function<void()>& body) = 0;
    // What the status box's button does: abort, or close once ended.
    virtual void PressButton(StatusBox& box) = 0;
    virtual std::unique_ptr<ScriptWindows> MakeScriptWindows(ScriptSet& scripts, const std::string& directory,
                                                             HostLog& log) = 0;
    // The script of the calling thread has started, for its window, if it has one.
    virtual void ScriptRunning() = 0;
    // `kaltrix --settings`, the toolkit on the calling thread; the exit code.
    virtual int RunSettings(const Options& options) = 0;
};

// Loads the plug-in and starts the toolkit (see the header comment) on the
// first call; the same one after. Null, and the reason, when it cannot be had.
Gui* StartGui(bool onThisThread, std::string& error);
// The one started, or null.
Gui* StartedGui();
// Ends the toolkit (its thread joined) at the program's end.
void StopGui();

}  // namespace host
