/*
 * Connects test scripts to the REXX interpreter through a system exit and one external function.
 * RxThreadStart registers both, and from then on the interpreter calls ComIo and Nap, which find
 * their session through RexxSessionBase::Current() because no parameter carries it. SAY text goes
 * into the control's transcript and then to the session's output window. The transcript has a
 * mutex, since script threads add to it while the test reads copies of it.
 */
#include "script_control.h"

#define INCL_RXFUNC
#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include <cstring>
#include <string>

namespace rexx::testing {

namespace {

std::string Text(const RXSTRING& s) { return s.strptr != nullptr ? std::string(s.strptr, s.strlength) : ""; }

// Uses the buffer the interpreter passed when the value fits; otherwise it takes one from
// RexxAllocateMemory, which the interpreter can free. strlength is the capacity on entry and the
// value's length on return.
void Return(RXSTRING& to, const std::string& value) {
    if (value.size() > to.strlength || to.strptr == nullptr)
        to.strptr = static_cast<char*>(RexxAllocateMemory(value.size() + 1));
    std::memcpy(to.strptr, value.data(), value.size());
    to.strlength = value.size();
}

LONG APIENTRY ComIo(LONG function, LONG subfunction, PEXIT parameters) {
    RexxSessionBase* session = RexxSessionBase::Current();
    if (session == nullptr) return RXEXIT_NOT_HANDLED;
    if (function == RXINI) {
        session->ScriptRunning();
        return RXEXIT_HANDLED;
    }
    if (function != RXSIO) return RXEXIT_NOT_HANDLED;
    switch (subfunction) {
        case RXSIOSAY: {
            std::string line = Text(reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string);
            static_cast<ScriptControl*>(session->control)->Say(line);
            session->PushToOutWin(line.c_str());
            return RXEXIT_HANDLED;
        }
        case RXSIOTRC:
            session->PushToErrorWin(Text(reinterpret_cast<RXSIOTRC_PARM*>(parameters)->rxsio_string).c_str());
            return RXEXIT_HANDLED;
        case RXSIOTRD:
        case RXSIODTR: {
            int length = 0;
            const char* line = session->GetUserInput(length);
            Return(reinterpret_cast<RXSIOTRD_PARM*>(parameters)->rxsiotrd_retc, std::string(line, length));
            return RXEXIT_HANDLED;
        }
        default:
            return RXEXIT_NOT_HANDLED;
    }
}

APIRET APIENTRY Nap(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    RexxSessionBase* session = RexxSessionBase::Current();
    if (argc != 1 || session == nullptr) return 40;
    // The leading "0" turns an empty argument into 0 milliseconds instead of an exception from
    // std::stoul; "20" becomes "020", still read as decimal 20.
    unsigned long milliseconds = std::stoul("0" + Text(argv[0]));
    bool halted = corelib::WaitEventSem(session->halt_event.handle, milliseconds) == 0;
    Return(*result, halted ? "1" : "0");
    return 0;
}

}  // namespace

ScriptControl::ScriptControl(std::string directory)
    : RexxControlBase(nullptr, "Rexx Control", 0, 4, 40, 40, 420, 240, 1, "TEST"),
      directory_(std::move(directory)) {}

// Halts here, while the transcript and this class's overrides still exist for scripts that are
// running.
ScriptControl::~ScriptControl() { HaltAll(); }

RexxSessionBase* ScriptControl::CreateSession(const char* file, ScriptThread* thread, void* reserved,
                                              EventSemaphore* done, void* image) {
    return new RexxSessionBase(file, thread, this, reserved, done, image);
}

std::vector<std::string> ScriptControl::Said() {
    std::lock_guard lock(saidMutex_);
    return said_;
}

void ScriptControl::Say(const std::string& line) {
    std::lock_guard lock(saidMutex_);
    said_.push_back(line);
}

void ScriptControl::RxThreadStart(RexxSessionBase*) {
    RexxRegisterExitExe(ComIoExitName, ComIo, nullptr);
    RexxRegisterFunctionExe("NAP", Nap);
}

}  // namespace rexx::testing
