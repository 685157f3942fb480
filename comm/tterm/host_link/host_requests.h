// A front end's side of the message pipe that both front ends share: the
// message thread's loop (open the pipe, retried once a second; read one
// record at a time under the message-pipe lock, retried every half second,
// until the pipe is gone or the terminal stops) and the answers to the host's
// requests (close, process id, names, size, priority).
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

// The message thread's body: hands every record read to `dispatch`, which
// runs under the message-pipe lock.
void RunHostMessageLoop(Terminal& terminal, const std::function<void(const PipeMessage&)>& dispatch);

// One record out on the message pipe.
void SendToFrontEndPipe(Terminal& terminal, const PipeMessage& message);

// The message-pipe lock for one exchange.
class MessagePipeLock {
public:
    explicit MessagePipeLock(Terminal& terminal);
    ~MessagePipeLock();
    MessagePipeLock(const MessagePipeLock&) = delete;
    MessagePipeLock& operator=(const MessagePipeLock&) = delete;

private:
    MutexSemaphore* lock_;
};
