#include "tterm/host_link/host_requests.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <unistd.h>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "corelib/thread.h"

namespace {

constexpr unsigned long kStateNoWaitMessage = 0x8100;
constexpr auto kOpenRetry = std::chrono::milliseconds(1000);
constexpr auto kSettle = std::chrono::milliseconds(100);
constexpr auto kReadRetry = std::chrono::milliseconds(500);

void SendName(Terminal& terminal, std::uint32_t code, const char* name) {
    std::size_t n = name ? std::min(std::strlen(name), PipeMessage::DataSize - 1) : 0;
    // The rest of the data is zero: the name arrives NUL-terminated.
    SendToFrontEndPipe(terminal, PipeMessage::Long(code, 0, 0, name, n));
}

}  // namespace

MessagePipeLock::MessagePipeLock(Terminal& terminal) : lock_(terminal.messagePipeLock) {
    if (lock_) lock_->Request();
}

MessagePipeLock::~MessagePipeLock() {
    if (lock_) lock_->Release();
}

void SendToFrontEndPipe(Terminal& terminal, const PipeMessage& message) {
    std::string record = message.Encode();
    terminal.messagePipe->WriteBuf(record.data(), record.size());
}

HostRequest AnswerHostRequest(Terminal& terminal, const char* frontEndName, const PipeMessage& request) {
    switch (request.code) {
        case TM_CLOSE:
            SendToFrontEndPipe(terminal, PipeMessage::Short(TM_CLOSE_ACK));
            terminal.messagePipe->WaitForRead();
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
                               PipeMessage::Short(TM_SIZE, terminal.total.row, terminal.total.column));
            return HostRequest::Answered;
        case TM_SET_PRIORITY:
            if (Thread* writer = terminal.GetWriteThread())
                writer->ChangePR(request.p1 / 100, static_cast<long>(request.p1 % 100));
            return HostRequest::Answered;
        default:
            return HostRequest::Other;
    }
}

void RunHostMessageLoop(Terminal& terminal, const std::function<void(const PipeMessage&)>& dispatch) {
    NamedDuplexMessagePipe& pipe = *terminal.messagePipe;
    // Opening and setting the read mode are one step under the lock, so a
    // paste that starts meanwhile does not find its blocking mode undone.
    bool open = false;
    while (terminal.running) {
        {
            MessagePipeLock lock(terminal);
            open = pipe.Open() == 0;
            if (open) pipe.SetState(kStateNoWaitMessage);
        }
        if (open) break;
        std::this_thread::sleep_for(kOpenRetry);
    }
    if (!terminal.running) return;
    std::this_thread::sleep_for(kSettle);
    char buffer[1024];
    while (pipe.GetStatus() == NP_STATE_CONNECTED) {
        unsigned long got = 0;
        {
            MessagePipeLock lock(terminal);
            std::memset(buffer, 0, sizeof buffer);
            pipe.ReadBuf(buffer, sizeof buffer);
            if (pipe.rc == 0) got = pipe.bytesRead;
            if (got > 0)
                if (std::optional<PipeMessage> record = PipeMessage::Decode(buffer, got)) dispatch(*record);
        }
        if (!terminal.running) break;
        if (got == 0) std::this_thread::sleep_for(kReadRetry);
    }
}
