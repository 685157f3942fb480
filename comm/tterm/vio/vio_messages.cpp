// VIOTerm's pipes in the event loop: the data pipe's bytes to the emulation,
// the host's records, and the clipboard exchanges of copy and paste.
#include <algorithm>
#include <optional>
#include <string>

#include "corelib/pipes.h"
#include "corelib/return_codes.h"
#include "shared/term_messages.h"
#include "tterm/host_link/host_requests.h"
#include "tterm/vio/vio_dialogs.h"
#include "tterm/vio/vio_term.h"

namespace {

constexpr unsigned long kStateNoWaitMessage = 0x8100;
constexpr unsigned long kStateWaitMessage = 0x0100;

}  // namespace

void VIOTerm::StartServing() {
    if (DataPipe()) {
        DataPipe()->SetState(NP_NOWAIT);
        block_.resize(BlockSize);
        VioWatch(DataPipe()->Descriptor(), [this] { ReadData(); });
        if (pauses_ > 0) VioPauseWatch(DataPipe()->Descriptor(), true);
    }
    WatchMessagePipe();
}

void VIOTerm::ReadData() {
    const unsigned long rc = DataPipe()->ReadBuf(reinterpret_cast<char*>(block_.data()), BlockSize);
    if (rc == 0 && DataPipe()->bytesRead > 0) {
        Receive(block_.data(), static_cast<unsigned>(DataPipe()->bytesRead));
        DrawDamage();
        return;
    }
    if (rc == ERROR_NO_DATA) return;
    // The host has gone, and what it sent before has been shown.
    VioUnwatch(DataPipe()->Descriptor());
    Stop();
}

bool VIOTerm::WatchMessagePipe() {
    if (messagesWatched_ || !MessagePipe()) return messagesWatched_;
    if (!OpenHostMessagePipe(*this)) return false;
    messagesWatched_ = true;
    VioWatch(MessagePipe()->Descriptor(), [this] { ReadHostMessages(); });
    return true;
}

void VIOTerm::ReadHostMessages() {
    const bool open = ReadHostRecords(*this, [this](const PipeMessage& request) {
        if (AnswerHostRequest(*this, GetFrontEndName(), request) != HostRequest::Other) return;
        if (dialogs->OnHostRecord(request)) return;
        if (request.code == TM_LINE_CLOSED) ShowLineClosed(request.Text());
        if (request.code == TM_SCRIPT_LINE || request.code == TM_LINE_STATE) VioShowHint(request.Text().c_str());
    });
    dialogs->AfterHostRecords();
    if (!open) VioUnwatch(MessagePipe()->Descriptor());
}

void VIOTerm::ShowLineClosed(const std::string& notice) {
    lineClosed = true;
    HangUpClock(notice);
    // The status line, when it is there, shows the notice with the time the line was up.
    if (!statusLine_) VioShowNotice(notice.c_str());
}

std::string VIOTerm::SelectionText() const {
    ScreenSize start = selectAnchor, finish = selectEnd;
    if (finish.row > start.row || (finish.row == start.row && finish.column < start.column))
        std::swap(start, finish);
    auto chars = [this](unsigned row, unsigned from, unsigned to, std::string& out) {
        const Character* cells = Row(row);
        for (unsigned c = from; cells && c <= to && c < Total().column; ++c) out += cells[c].character;
    };
    std::string text;
    if (start.row == finish.row) {
        chars(start.row, start.column, finish.column, text);
    } else {
        chars(start.row, start.column, Total().column - 1, text);
        text += '\n';
        for (unsigned r = start.row - 1; r > finish.row; --r) {
            chars(r, 0, Total().column - 1, text);
            text += '\n';
        }
        chars(finish.row, 0, finish.column, text);
        text += '\n';
    }
    text += '\0';
    return text;
}

bool VIOTerm::ClipboardAccepts(std::uint32_t what, std::uint32_t count) {
    std::string request = PipeMessage::Short(TM_CLIPBOARD, what, count).Encode();
    char reply[PipeMessage::ShortSize];
    unsigned long replySize = sizeof reply;
    MessagePipe()->Transact(request.data(), request.size(), reply, replySize);
    if (MessagePipe()->rc != 0) return false;
    std::optional<PipeMessage> answer = PipeMessage::Decode(reply, replySize);
    return answer && answer->code == TM_CLIPBOARD_REPLY && answer->p1 == 1;
}

void VIOTerm::CopySelectToBuff() {
    std::string text = SelectionText();
    const std::uint32_t count = static_cast<std::uint32_t>(text.size());
    if (!ClipboardAccepts(CLIPBOARD_COPY, count)) return;
    constexpr std::uint32_t full = PipeMessage::DataSize;
    std::uint32_t offset = 0;
    for (; offset + full <= count; offset += full) {
        SendToFrontEndPipe(*this,
                           PipeMessage::Long(TM_CLIPBOARD_DATA, offset, full, text.data() + offset, full));
        MessagePipe()->WaitForRead();
    }
    if (offset < count)
        SendToFrontEndPipe(*this, PipeMessage::Long(TM_CLIPBOARD_DATA, offset, count - offset,
                                                    text.data() + offset, count - offset));
}

void VIOTerm::ProcessPaste() {
    bool accepted = ClipboardAccepts(CLIPBOARD_PASTE, 0);
    MessagePipe()->SetState(kStateWaitMessage);
    while (accepted) {
        char record[PipeMessage::LongSize];
        MessagePipe()->ReadBuf(record, sizeof record);
        if (MessagePipe()->rc != 0) break;
        std::optional<PipeMessage> piece = PipeMessage::Decode(record, MessagePipe()->bytesRead);
        if (!piece) break;
        std::uint32_t used = std::min<std::uint32_t>(piece->p2, PipeMessage::DataSize);
        if (used > 0) SendToHost(piece->data.data(), static_cast<int>(used));
        if (piece->p2 != PipeMessage::DataSize) break;
    }
    MessagePipe()->SetState(kStateNoWaitMessage);
}
