// VIOTerm's message thread (the host's requests) and the clipboard exchanges
// of copy and paste.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "corelib/thread.h"
#include "shared/term_messages.h"
#include "tterm/vio_term.h"

namespace {

// Serves the host over the message pipe: a loop opens the pipe, polls it and answers requests,
// while copy and paste hold their own exchanges on the same pipe. messagePipeLock keeps these
// apart, so that the loop cannot read a clipboard reply or a pasted piece as a request. The pipe
// normally stays in no-wait mode, which lets the loop give up the lock between reads; a paste
// switches to waiting reads and back while it holds the lock.
constexpr unsigned long kStateNoWaitMessage = 0x8100;
constexpr unsigned long kStateWaitMessage = 0x0100;
constexpr auto kOpenRetry = std::chrono::milliseconds(1000);
constexpr auto kSettle = std::chrono::milliseconds(100);
constexpr auto kReadRetry = std::chrono::milliseconds(500);

// The message-pipe lock for one exchange.
class PipeLock {
public:
    // A null lock is accepted and means no locking. Copying is deleted so that one Request is
    // matched by one Release.
    explicit PipeLock(MutexSemaphore* lock) : lock_(lock) {
        if (lock_) lock_->Request();
    }
    ~PipeLock() {
        if (lock_) lock_->Release();
    }
    PipeLock(const PipeLock&) = delete;
    PipeLock& operator=(const PipeLock&) = delete;

private:
    MutexSemaphore* lock_;
};

}  // namespace

void VIOTerm::StartMessageThread() { messageThread->Start(); }

// Takes no lock itself; the callers here already hold it for their whole exchange.
void VIOTerm::Send(const PipeMessage& message) {
    std::string record = message.Encode();
    messagePipe->WriteBuf(record.data(), record.size());
}

void VIOTerm::DispatchMessage(const unsigned char* bytes, unsigned long length) {
    std::optional<PipeMessage> request = PipeMessage::Decode(reinterpret_cast<const char*>(bytes), length);
    if (!request) return;
    auto sendName = [this](std::uint32_t code, const char* name) {
        // One byte less than the data field is used at most, which leaves room for the terminating
        // zero. A null name is sent as an empty one.
        std::size_t n = name ? std::min(std::strlen(name), PipeMessage::DataSize - 1) : 0;
        Send(PipeMessage::Long(code, 0, 0, name, n));  // the rest of the data is zero: NUL-terminated
    };
    switch (request->code) {
        case TM_CLOSE:
            Send(PipeMessage::Short(TM_CLOSE_ACK));
            // The host must have read the acknowledgement before Stop ends the terminal.
            messagePipe->WaitForRead();
            Stop();
            break;
        case TM_QUERY_PID:
            Send(PipeMessage::Short(TM_PID, static_cast<std::uint32_t>(getpid())));
            break;
        case TM_QUERY_TERM_NAME:
            sendName(TM_TERM_NAME, GetTermName());
            break;
        case TM_QUERY_FRONT_END:
            sendName(TM_FRONT_END, GetFrontEndName());
            break;
        case TM_QUERY_SIZE:
            Send(PipeMessage::Short(TM_SIZE, total.row, total.column));
            break;
        case TM_SET_PRIORITY:
            // p1 carries two numbers in decimal: 215 becomes ChangePR(2, 15).
            if (Thread* writer = GetWriteThread())
                writer->ChangePR(request->p1 / 100, static_cast<long>(request->p1 % 100));
            break;
        default:
            break;
    }
}

void VIOTerm::MessageLoop() {
    std::FILE* log = std::fopen("VT100.log", "w");
    // Opening and setting the read mode are one step under the lock, so a
    // paste that starts meanwhile does not find its blocking mode undone.
    bool open = false;
    while (running) {
        {
            PipeLock lock(messagePipeLock);
            open = messagePipe->Open() == 0;
            if (open) messagePipe->SetState(kStateNoWaitMessage);
        }
        if (open) break;
        // Sleeps with the lock released, so a copy or paste need not wait out the pause.
        std::this_thread::sleep_for(kOpenRetry);
    }
    if (running) {
        std::this_thread::sleep_for(kSettle);
        unsigned char buffer[1024];
        while (messagePipe->GetStatus() == NP_STATE_CONNECTED) {
            unsigned long got = 0;
            {
                PipeLock lock(messagePipeLock);
                std::memset(buffer, 0, sizeof buffer);
                messagePipe->ReadBuf(reinterpret_cast<char*>(buffer), sizeof buffer);
                // bytesRead counts only after a successful read; a failed or empty one leaves got
                // at 0.
                if (messagePipe->rc == 0) got = messagePipe->bytesRead;
                if (got > 0) DispatchMessage(buffer, got);
            }
            if (!running) break;
            // Pauses only when nothing came, so records already waiting are answered one after
            // another without delay.
            if (got == 0) std::this_thread::sleep_for(kReadRetry);
        }
    }
    if (log) std::fclose(log);
}

std::string VIOTerm::SelectionText() const {
    // Rows count from the bottom, so reading order starts at the larger row. An anchor at row 3,
    // column 5 with its end at row 7, column 2 is swapped: row 7 from column 2, rows 6 to 4 whole,
    // then row 3 up to and including column 5. Each of these rows ends in a newline; a selection
    // within one row gets none.
    ScreenSize start = selectAnchor, finish = selectEnd;
    if (finish.row > start.row || (finish.row == start.row && finish.column < start.column))
        std::swap(start, finish);
    auto chars = [this](unsigned row, unsigned from, unsigned to, std::string& out) {
        const Character* cells = Row(row);
        for (unsigned c = from; cells && c <= to && c < total.column; ++c) out += cells[c].character;
    };
    std::string text;
    if (start.row == finish.row) {
        chars(start.row, start.column, finish.column, text);
    } else {
        chars(start.row, start.column, total.column - 1, text);
        text += '\n';
        for (unsigned r = start.row - 1; r > finish.row; --r) {
            chars(r, 0, total.column - 1, text);
            text += '\n';
        }
        chars(finish.row, 0, finish.column, text);
        text += '\n';
    }
    text += '\0';
    return text;
}

// The caller must hold the lock, so that the reply reaches this call and not MessageLoop. A failed
// transaction, an undecodable reply or another code counts as a refusal.
bool VIOTerm::ClipboardAccepts(std::uint32_t what, std::uint32_t count) {
    std::string request = PipeMessage::Short(TM_CLIPBOARD, what, count).Encode();
    char reply[PipeMessage::ShortSize];
    unsigned long replySize = sizeof reply;
    messagePipe->Transact(request.data(), request.size(), reply, replySize);
    if (messagePipe->rc != 0) return false;
    std::optional<PipeMessage> answer = PipeMessage::Decode(reply, replySize);
    return answer && answer->code == TM_CLIPBOARD_REPLY && answer->p1 == 1;
}

void VIOTerm::CopySelectToBuff() {
    std::string text = SelectionText();
    const std::uint32_t count = static_cast<std::uint32_t>(text.size());
    PipeLock lock(messagePipeLock);
    if (!ClipboardAccepts(CLIPBOARD_COPY, count)) return;
    constexpr std::uint32_t full = PipeMessage::DataSize;
    std::uint32_t offset = 0;
    // Sends full pieces, each read by the host before the next; the remainder follows below. If a
    // piece held 1000 bytes, 2500 would go out as 1000, 1000 and 500. The count includes the
    // closing NUL.
    for (; offset + full <= count; offset += full) {
        Send(PipeMessage::Long(TM_CLIPBOARD_DATA, offset, full, text.data() + offset, full));
        messagePipe->WaitForRead();
    }
    if (offset < count)
        Send(PipeMessage::Long(TM_CLIPBOARD_DATA, offset, count - offset, text.data() + offset,
                               count - offset));
}

void VIOTerm::ProcessPaste() {
    PipeLock lock(messagePipeLock);
    bool accepted = ClipboardAccepts(CLIPBOARD_PASTE, 0);
    // Waiting reads let the loop block until the next piece arrives. Every way out of the loop
    // reaches the SetState below it, also after a refusal, so MessageLoop finds its no-wait mode
    // again.
    messagePipe->SetState(kStateWaitMessage);
    while (accepted) {
        char record[PipeMessage::LongSize];
        messagePipe->ReadBuf(record, sizeof record);
        if (messagePipe->rc != 0) break;
        std::optional<PipeMessage> piece = PipeMessage::Decode(record, messagePipe->bytesRead);
        if (!piece) break;
        // p2 comes from the record, so it is capped at what the data field can hold.
        std::uint32_t used = std::min<std::uint32_t>(piece->p2, PipeMessage::DataSize);
        if (used > 0) SendToHost(piece->data.data(), static_cast<int>(used));
        // A piece that is not exactly full is the last, so a text filling its pieces exactly needs
        // an empty one to end it.
        if (piece->p2 != PipeMessage::DataSize) break;
    }
    messagePipe->SetState(kStateNoWaitMessage);
}
