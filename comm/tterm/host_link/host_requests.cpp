/*
 * Handles a front end's half of the message pipe: it opens the pipe, drains the records waiting on
 * it into a callback and answers the host's standard requests. Each answer is encoded and written
 * back to the same pipe by SendToFrontEndPipe. A request code outside the standard set comes back
 * to the caller as HostRequest::Other with nothing sent. OpenHostMessagePipe has to succeed before
 * ReadHostRecords is used, because the read loop relies on the no-wait state to learn that nothing
 * is left.
 */
#include "tterm/host_link/host_requests.h"

#include <cstring>
#include <optional>
#include <unistd.h>

#include "corelib/pipes.h"
#include "corelib/thread.h"

namespace {

constexpr unsigned long kStateNoWaitMessage = 0x8100;

// A null name goes out as an empty one. A name of DataSize bytes or more is cut to DataSize - 1,
// which leaves room for the closing zero.
void SendName(Terminal& terminal, std::uint32_t code, const char* name) {
    std::size_t n = name ? std::min(std::strlen(name), PipeMessage::DataSize - 1) : 0;
    // The rest of the data is zero: the name arrives NUL-terminated.
    SendToFrontEndPipe(terminal, PipeMessage::Long(code, 0, 0, name, n));
}

}  // namespace

void SendToFrontEndPipe(Terminal& terminal, const PipeMessage& message) {
    std::string record = message.Encode();
    terminal.MessagePipe()->WriteBuf(record.data(), record.size());
}

HostRequest AnswerHostRequest(Terminal& terminal, const char* frontEndName, const PipeMessage& request) {
    switch (request.code) {
        case TM_CLOSE:
            SendToFrontEndPipe(terminal, PipeMessage::Short(TM_CLOSE_ACK));
            terminal.MessagePipe()->WaitForRead();
            terminal.Stop();
            return HostRequest::Close;
        case TM_QUERY_PID:
            SendToFrontEndPipe(terminal, PipeMessage::Short(TM_PID, static_cast<std::uint32_t>(getpid())));
            return HostRequest::Answered;
        case TM_QUERY_TERM_NAME:
            SendName(terminal, TM_TERM_NAME, terminal.GetTermName());
            return HostRequest::Answered;
        case TM_QUERY_FRONT_END:
            SendName(terminal, TM_FRONT_END, frontEndName);
            return HostRequest::Answered;
        case TM_QUERY_SIZE:
            SendToFrontEndPipe(terminal,
                               PipeMessage::Short(TM_SIZE, terminal.Total().row, terminal.Total().column));
            return HostRequest::Answered;
        // p1 carries two numbers in one: 230 splits into 230 / 100 = 2 and 230 % 100 = 30, so the
        // second is limited to 0 to 99.
        case TM_SET_PRIORITY:
            // The thread that draws what the line sends: the one that runs the
            // front end's loop (this one).
            Thread::ChangeCallingThreadPR(request.p1 / 100, static_cast<long>(request.p1 % 100));
            return HostRequest::Answered;
        default:
            return HostRequest::Other;
    }
}

bool OpenHostMessagePipe(Terminal& terminal) {
    NamedDuplexMessagePipe& pipe = *terminal.MessagePipe();
    // A nonzero result means the open failed; the state is set only on a pipe that did open.
    if (pipe.Open() != 0) return false;
    pipe.SetState(kStateNoWaitMessage);
    return true;
}

bool ReadHostRecords(Terminal& terminal, const std::function<void(const PipeMessage&)>& dispatch) {
    NamedDuplexMessagePipe& pipe = *terminal.MessagePipe();
    char buffer[1024];
    // Tested again before each read, since a dispatched record may have stopped the terminal, as
    // TM_CLOSE does.
    while (terminal.Running()) {
        std::memset(buffer, 0, sizeof buffer);
        const unsigned long rc = pipe.ReadBuf(buffer, sizeof buffer);
        // An empty pipe is the normal way out: the pipe is still good, and the caller can wait
        // until it is readable again.
        if (rc == ERROR_NO_DATA) return true;
        // A record longer than the buffer reads in pieces that decode as nothing.
        if ((rc != 0 && rc != ERROR_MORE_DATA) || pipe.bytesRead == 0) return false;
        // Only the bytes just read are decoded. A record that does not decode is skipped and the
        // loop reads on.
        if (std::optional<PipeMessage> record = PipeMessage::Decode(buffer, pipe.bytesRead)) dispatch(*record);
    }
    return false;
}
