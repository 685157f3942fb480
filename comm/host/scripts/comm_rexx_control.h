// The REXX control window of a windowed kaltrix session ("Show REXX Control"):
// the scripts it runs, the dropped ones and those the session starts, are
// the session's scripts on its line; a name without a directory is looked
// for in "ScriptFileLoc"; a key program's macros run from memory. Made,
// shown and destroyed on the window toolkit's thread; scripts may be
// started from any thread. Its end halts every script it runs and waits for
// them.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/scripts/script_set.h"
#include "rexx/rexx_control_base.h"

namespace host {

class CommRexxControl : public rexx::RexxControlBase {
public:
    CommRexxControl(ScriptSet& scripts, std::string macroDirectory);
    ~CommRexxControl() override;

    const char* MacroDirectory() override { return macroDirectory_.c_str(); }
    rexx::RexxSessionBase* CreateSession(const char* file, rexx::ScriptThread* thread, void* reserved,
                                         EventSemaphore* done, void* image) override;
    void RxThreadStart(rexx::RexxSessionBase* session) override;
    void RxThreadEnd(rexx::RexxSessionBase* session) override;
    std::optional<std::string> MacroSource(const char* name) override;

    // A script file with its argument string, not waiting for its end.
    void StartWithArgument(const std::string& path, const std::string& argument);
    // A key program's macro, its source sent by the terminal.
    void RunMacro(std::string source);
    // Brings the window up, on top.
    void Show();

private:
    ScriptSet& scripts_;
    std::string macroDirectory_;
    std::mutex macrosMutex_;
    std::map<std::string, std::string> macros_;  // waiting for StartMacro to take them
    unsigned lastMacro_ = 0;
};

}  // namespace host
