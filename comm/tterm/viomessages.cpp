// VIOTerm's message thread (the host's requests) and the clipboard exchanges
// of copy and paste.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "corelib/pipes.h"
#include "corelib/semaphore.h"
#include "corelib/thread.h"
#include "tterm/viomessage.h"
#include "tterm/vioterm.h"

using namespace termmsg;

namespace {

constexpr unsigned long kStateNoWaitMessage = 0x8100;
constexpr unsigned long kStateWaitMessage = 0x0100;
constexpr auto kOpenRetry = std::chrono::milliseconds(1000);
constexpr auto kSettle = std::chrono::milliseconds(100);
constexpr auto kReadRetry = std::chrono::milliseconds(500);

// The message-pipe lock for one exchange.
class PipeLock {
public:
    // A null lock is accepted, and the exchange then runs unlocked.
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

// Sends the first 12 bytes of the record, without the data. Expects messagePipeLock to be held, as
// MessageLoop holds it around DispatchMessage.
void VIOTerm::SendShort(std::uint32_t code, std::uint32_t p1, std::uint32_t p2) {
    Record record;
    record.code = code;
    record.p1 = p1;
    record.p2 = p2;
    messagePipe->WriteBuf(reinterpret_cast<char*>(&record), ShortSize);
}

// Writes the full 912 bytes whatever the length: longer data is cut at 900, shorter data is
// followed by zeros.
void VIOTerm::SendLong(std::uint32_t code, std::uint32_t p1, std::uint32_t p2, const char* data, std::size_t length) {
    Record record;
    record.code = code;
    record.p1 = p1;
    record.p2 = p2;
    std::memcpy(record.data, data, std::min(length, DataSize));
    messagePipe->WriteBuf(reinterpret_cast<char*>(&record), LongSize);
}

// Runs with messagePipeLock held, so copy and paste cannot break in between a request and its
// reply. Fields beyond a short request stay zero, and unknown codes get no reply.
void VIOTerm::DispatchMessage(const unsigned char* bytes, unsigned long length) {
    if (length < ShortSize) return;  // no record
    Record request;
    std::memcpy(&request, bytes, std::min<unsigned long>(length, LongSize));
    auto sendName = [this](std::uint32_t code, const char* name) {
        std::size_t n = name ? std::min(std::strlen(name), DataSize - 1) : 0;
        SendLong(code, 0, 0, name, n);  // the rest of the data is zero: NUL-terminated
    };
    switch (request.code) {
    case TM_CLOSE:
        SendShort(TM_CLOSE_ACK, 0, 0);
        messagePipe->WaitForRead();
        Stop();
        break;
    case TM_QUERY_PID:
        SendShort(TM_PID, static_cast<std::uint32_t>(getpid()), 0);
        break;
    case TM_QUERY_TERM_NAME:
        sendName(TM_TERM_NAME, GetTermName());
        break;
    case TM_QUERY_FRONT_END:
        sendName(TM_FRONT_END, GetFrontEndName());
        break;
    case TM_QUERY_SIZE:
        SendShort(TM_SIZE, total.row, total.column);
        break;
    case TM_SET_PRIORITY:
        // p1 packs two values in decimal: 215 calls ChangePR(2, 15).
        if (Thread* writer = GetWriteThread()) writer->ChangePR(request.p1 / 100, static_cast<long>(request.p1 % 100));
        break;
    default:
        break;
    }
}

// Retries the open once a second while running, then polls until the pipe is no longer connected
// or running is cleared. The lock is taken afresh for each read and dropped before the sleep,
// which gives copy and paste their turn.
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
                if (messagePipe->rc == 0) got = messagePipe->bytesRead;
                if (got > 0) DispatchMessage(buffer, got);
            }
            // Tested before the sleep, so a cleared running ends the loop without another
            // half-second wait.
            if (!running) break;
            if (got == 0) std::this_thread::sleep_for(kReadRetry);
        }
    }
    if (log) std::fclose(log);
}

// The higher row number comes first in the text. With the anchor at row 3, column 5 and the end at
// row 5, column 2 the two are swapped: row 5 from column 2, all of row 4, then row 3 through
// column 5. Several rows each end in a newline, the last included; a single row gets none.
std::string VIOTerm::SelectionText() const {
    ScreenSize start = selectAnchor, finish = selectEnd;
    if (finish.row > start.row || (finish.row == start.row && finish.column < start.column)) std::swap(start, finish);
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
    // The NUL becomes part of the string's size, so CopySelectToBuff announces and sends it: "abc"
    // counts as 4.
    text += '\0';
    return text;
}

// Announces the byte count and sends nothing unless the reply accepts it. 2000 bytes go as pieces
// of 900 at offsets 0 and 900, then 200 at 1800; 1800 bytes go as two full pieces with no tail.
void VIOTerm::CopySelectToBuff() {
    std::string text = SelectionText();
    const std::uint32_t count = static_cast<std::uint32_t>(text.size());
    PipeLock lock(messagePipeLock);
    Record request, reply;
    request.code = TM_CLIPBOARD;
    request.p1 = CLIPBOARD_COPY;
    request.p2 = count;
    unsigned long replySize = ShortSize;
    messagePipe->Transact(&request, ShortSize, &reply, replySize);
    if (messagePipe->rc != 0 || replySize < ShortSize || reply.code != TM_CLIPBOARD_REPLY || reply.p1 != 1) return;
    std::uint32_t offset = 0;
    for (; offset + DataSize <= count; offset += DataSize) {
        SendLong(TM_CLIPBOARD_DATA, offset, DataSize, text.data() + offset, DataSize);
        messagePipe->WaitForRead();
    }
    if (offset < count) SendLong(TM_CLIPBOARD_DATA, offset, count - offset, text.data() + offset, count - offset);
}

// Holds the lock for the whole paste; otherwise MessageLoop could read the pieces as requests.
void VIOTerm::ProcessPaste() {
    PipeLock lock(messagePipeLock);
    Record request, reply;
    request.code = TM_CLIPBOARD;
    request.p1 = CLIPBOARD_PASTE;
    unsigned long replySize = ShortSize;
    messagePipe->Transact(&request, ShortSize, &reply, replySize);
    bool accepted = messagePipe->rc == 0 && replySize >= ShortSize && reply.code == TM_CLIPBOARD_REPLY && reply.p1 == 1;
    messagePipe->SetState(kStateWaitMessage);
    while (accepted) {
        Record piece;
        messagePipe->ReadBuf(reinterpret_cast<char*>(&piece), LongSize);
        if (messagePipe->rc != 0 || messagePipe->bytesRead < ShortSize) break;
        // The count comes from the other side, so it is capped at what piece.data can hold.
        std::uint32_t used = std::min<std::uint32_t>(piece.p2, DataSize);
        if (used > 0) SendToHost(piece.data, static_cast<int>(used));
        // A piece whose count is not 900 is the last: 900, 900, 200 ends at the third, and an
        // exact multiple needs a closing piece with count 0.
        if (piece.p2 != DataSize) break;
    }
    // Reached after a refusal or a failed read too. Left in blocking mode, MessageLoop's next poll
    // would wait inside the lock.
    messagePipe->SetState(kStateNoWaitMessage);
}
