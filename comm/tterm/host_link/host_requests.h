// A front end's side of the message pipe that both front ends share: opening
// it, reading the records that wait when the front end's loop finds it
// readable, and the answers to the host's requests (close, process id, names,
// size, priority).
#pragma once

#include <functional>

#include "shared/term_messages.h"
#include "tterm/emulation/terminal.h"

// What a request was.
enum class HostRequest {
    Close,     // TM_CLOSE: acknowledged, and the terminal stopped
    Answered,  // a query answered or the priority set
    Other,     // a code of no standard request: the front end's to handle
};

// Answers a request of the host on the terminal's message pipe.
HostRequest AnswerHostRequest(Terminal& terminal, const char* frontEndName, const PipeMessage& request);

// Opens the message pipe in no-wait mode; false while the host has no end to it.
bool OpenHostMessagePipe(Terminal& terminal);
// Reads every record waiting on the open pipe without waiting and hands
// each to `dispatch`; false once the pipe has gone (the host's end closed)
// or the terminal stops.
bool ReadHostRecords(Terminal& terminal, const std::function<void(const PipeMessage&)>& dispatch);

// One record out on the message pipe.
void SendToFrontEndPipe(Terminal& terminal, const PipeMessage& message);
