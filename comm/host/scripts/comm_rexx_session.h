// One script that kaltrix's REXX control runs: a control session whose SAY
// lines go to its output window, trace and error lines to its error window
// and PULL to the input dialog, and whose link to the line is one of the
// session's scripts, so it sends and reads as every other script does. A
// halt also ends the waits in the link.
#pragma once

#include <memory>
#include <mutex>

#include "host/scripts/script_io.h"
#include "host/scripts/script_link.h"
#include "host/scripts/script_set.h"
#include "rexx/rexx_session_base.h"

namespace host {

class CommRexxSession : public rexx::RexxSessionBase, public ScriptIo {
public:
    CommRexxSession(const char* file, rexx::ScriptThread* thread, rexx::RexxControlBase* control,
                    void* reserved, EventSemaphore* done, void* image, ScriptSet& scripts);
    ~CommRexxSession() override;

    ScriptLink& Link() { return *link_; }

    void Say(const std::string& line) override { PushToOutWin(line.c_str()); }
    void Trace(const std::string& line) override { PushToErrorWin(line.c_str()); }
    std::optional<std::string> Pull() override;

protected:
    void HaltInterpreter() override;

private:
    // How the session's scripts halt this one, for as long as it exists.
    struct Halter {
        std::mutex mutex;
        CommRexxSession* session = nullptr;
    };
    std::shared_ptr<Halter> halter_;
    std::shared_ptr<ScriptLink> link_;
};

}  // namespace host
