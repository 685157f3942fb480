// What a script running in kaltrix can call on: the I/O exit "RxComIO" (SAY,
// trace and errors, PULL through the session's ScriptIo), the subcommand
// environment "COMM" ('SEND' text, 'WAITFOR' text seconds, RC set as the
// functions return) and the functions CommSend(text), CommWaitFor(text,
// seconds), CommRead(count, seconds [, terminator]), the line's controls
// (CommBreak, CommSetLine, CommLineState, CommSpeed), CommCapture([file [,
// format]]) and CommDial(name), a call of a dialing-directory entry of its
// own. The interpreter
// keeps such registrations per thread, so each script thread registers them
// for itself and names its own link and I/O.
#pragma once

#include "host/scripts/script_io.h"
#include "host/scripts/script_link.h"

namespace host {

inline constexpr char ScriptExitName[] = "RxComIO";
inline constexpr char ScriptEnvironmentName[] = "COMM";

void RegisterScriptEnvironment(ScriptLink& link, ScriptIo& io);

}  // namespace host
