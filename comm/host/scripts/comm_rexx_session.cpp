/*
 * Ties a script run by the control to the session's script set. The set's halt callback shares
 * ownership of the halter, not of the session, so it may outlive the session.
 */
#include "host/scripts/comm_rexx_session.h"

namespace host {

CommRexxSession::CommRexxSession(const char* file, rexx::ScriptThread* thread, rexx::RexxControlBase* control,
                                 void* reserved, EventSemaphore* done, void* image, ScriptSet& scripts)
    : RexxSessionBase(file, thread, control, reserved, done, image), halter_(std::make_shared<Halter>()) {
    halter_->session = this;
    link_ = scripts.Adopt(this->file, [halter = halter_] {
        std::lock_guard lock(halter->mutex);
        if (halter->session) halter->session->Halt();
    });
}

CommRexxSession::~CommRexxSession() {
    // A halt under way holds this mutex, so destruction waits for it; a later one finds null and
    // does nothing.
    std::lock_guard lock(halter_->mutex);
    halter_->session = nullptr;
}

std::optional<std::string> CommRexxSession::Pull() {
    int length = 0;
    const char* line = GetUserInput(length);
    return std::string(line, static_cast<std::size_t>(length));
}

void CommRexxSession::HaltInterpreter() {
    // Ends waits in the link first, so a blocked script returns to the interpreter.
    link_->Halt();
    RexxSessionBase::HaltInterpreter();
}

}  // namespace host
