/*
 * Runs REXX scripts and in-memory macros as scripts of one session. A start leads to
 * CreateSession(), which makes a session tied to the script set; the thread hooks then connect
 * that session's link to the interpreter and report its return code through the link.
 */
#include "host/scripts/comm_rexx_control.h"

#include "host/scripts/comm_rexx_session.h"
#include "host/scripts/script_environment.h"

namespace host {

namespace {

constexpr unsigned long ControlFrameId = 300;

}  // namespace

CommRexxControl::CommRexxControl(ScriptSet& scripts, std::string macroDirectory)
    : RexxControlBase(nullptr, "REXX Control", 0, ControlFrameId, 120, 120, 420, 240, 0,
                      ScriptEnvironmentName),
      scripts_(scripts),
      macroDirectory_(std::move(macroDirectory)) {}

// The hooks the ending scripts call are this class's: they end here.
CommRexxControl::~CommRexxControl() { HaltAll(); }

rexx::RexxSessionBase* CommRexxControl::CreateSession(const char* file, rexx::ScriptThread* thread,
                                                      void* reserved, EventSemaphore* done, void* image) {
    if (scripts_.Full()) return nullptr;
    // What the session starts give: the script's argument string.
    if (reserved) thread->argument = *static_cast<const std::string*>(reserved);
    return new CommRexxSession(file, thread, this, nullptr, done, image, scripts_);
}

void CommRexxControl::RxThreadStart(rexx::RexxSessionBase* session) {
    // The cast holds because CreateSession() makes no other kind of session. The environment is
    // kept per thread, so this must run on the script's own thread.
    auto* ours = static_cast<CommRexxSession*>(session);
    RegisterScriptEnvironment(ours->Link(), *ours);
}

void CommRexxControl::RxThreadEnd(rexx::RexxSessionBase* session) {
    static_cast<CommRexxSession*>(session)->Link().Ended(session->thread->return_code);
}

void CommRexxControl::StartWithArgument(const std::string& path, const std::string& argument) {
    // Only the string's address is passed; CreateSession() copies the text, so the string must
    // live until then.
    StartProgramFile(path.c_str(), 0, const_cast<std::string*>(&argument));
}

std::optional<std::string> CommRexxControl::MacroSource(const char* name) {
    std::lock_guard lock(macrosMutex_);
    auto found = macros_.find(name);
    if (found == macros_.end()) return std::nullopt;
    // A source is handed out once: asking again for the same name finds nothing.
    std::string source = std::move(found->second);
    macros_.erase(found);
    return source;
}

void CommRexxControl::RunMacro(std::string source) {
    std::string name;
    {
        std::lock_guard lock(macrosMutex_);
        // Counting under the lock gives concurrent callers different names, the first being "macro
        // 1".
        name = "macro " + std::to_string(++lastMacro_);
        macros_[name] = std::move(source);
    }
    // The source is stored before the start so that MacroSource() can find it, and the lock is
    // released because MacroSource() takes the same mutex.
    StartMacro(name.c_str(), 0, nullptr);
}

void CommRexxControl::Show() {
    if (window) window->Show();
}

}  // namespace host
