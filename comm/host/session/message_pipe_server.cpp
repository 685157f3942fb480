/*
 * Speaks the host's side of the record protocol with the terminal. The Send methods encode records
 * into a queue, which OnWritable empties as the channel takes them; OnReadable decodes what
 * arrives and Handle passes it to callbacks, the log or an assembler for requests that span
 * several records. The owner calls TryConnect until it succeeds, then OnReadable and OnWritable as
 * the channel becomes ready. Queue keeps outgoingBytes_ equal to the total size of the queued
 * records and drops a terminal that does not read them.
 */
#include "host/session/message_pipe_server.h"

#include <algorithm>

#include "host/session/host_log.h"

namespace host {

MessagePipeServer::MessagePipeServer(HostLog& log, std::optional<unsigned> priority)
    : log_(log), priority_(priority) {}

bool MessagePipeServer::TryConnect() {
    // An existing connection returns early, so repeated calls do not queue the opening queries
    // again.
    if (channel_.Connected()) return true;
    if (!channel_.TryConnect()) return false;
    log_.Write("terminal connected to the message pipe");
    // These are only queued here. The answers come back later as ordinary records through Handle,
    // where the size is the one passed on to a callback.
    for (std::uint32_t query : {TM_QUERY_PID, TM_QUERY_TERM_NAME, TM_QUERY_FRONT_END, TM_QUERY_SIZE})
        Queue(PipeMessage::Short(query));
    if (priority_) Queue(PipeMessage::Short(TM_SET_PRIORITY, *priority_));
    return true;
}

// Reads until the channel has no more. False means that the other side has closed; a record that
// cannot be decoded is logged and skipped, and the connection goes on.
bool MessagePipeServer::OnReadable() {
    char record[1024];
    for (;;) {
        ssize_t n = channel_.Read(record, sizeof record);
        if (n == PipeChannel::Closed) return false;
        if (n == PipeChannel::WouldBlock) return true;
        std::optional<PipeMessage> message;
        // A count above the buffer's 1024 bytes means the record did not fit. It is not decoded,
        // since the bytes past the buffer are not there, but its full size goes into the log.
        if (static_cast<std::size_t>(n) <= sizeof record)
            message = PipeMessage::Decode(record, static_cast<std::size_t>(n));
        if (message)
            Handle(*message);
        else
            log_.Write("message pipe: dropped a record of " + std::to_string(n) + " bytes");
        // Handling a record can queue an answer, and an answer over the limit closes the channel.
        // The loop must then stop instead of reading from it again.
        if (!channel_.Connected()) return true;
    }
}

bool MessagePipeServer::OnWritable() {
    while (!outgoing_.empty()) {
        ssize_t n = channel_.Write(outgoing_.front().data(), outgoing_.front().size());
        if (n == PipeChannel::Closed) return false;
        // The record stays at the front of the queue and is tried again on the next call.
        if (n == PipeChannel::WouldBlock) return true;
        // The size is taken off before the pop, while the front record still exists.
        outgoingBytes_ -= outgoing_.front().size();
        outgoing_.pop_front();
    }
    return true;
}

void MessagePipeServer::SendCaptureName(bool capturing, const std::string& file) {
    QueueText(TM_CAPTURE_NAME, file, capturing ? 1 : 0);
}

void MessagePipeServer::SendCaptureState(bool capturing, const std::string& line) {
    QueueText(TM_CAPTURE_STATE, line, capturing ? 1 : 0);
}

// For records that can wait: false leaves the record with the caller, to offer again later. The
// other senders go straight to Queue, where too large a backlog costs the terminal its connection.
bool MessagePipeServer::SendIfRoom(const PipeMessage& record) {
    if (!channel_.Connected() || outgoingBytes_ >= BusyLimit) return false;
    Queue(record);
    return true;
}

void MessagePipeServer::Queue(const PipeMessage& message) {
    // Records for an absent terminal are discarded, not saved for the next one, so callers need
    // not check the connection first.
    if (!channel_.Connected()) return;
    std::string record = message.Encode();
    // The check counts the new record before it is added, so the queue never grows past the limit.
    // The record that would exceed it is lost together with the rest.
    if (outgoingBytes_ + record.size() > OutgoingLimit) return DropUnreadTerminal();
    outgoingBytes_ += record.size();
    outgoing_.push_back(std::move(record));
}

// Gives up on a terminal that does not read, so that the queue cannot grow without end. The log
// line comes first because it needs the byte count that is cleared next.
void MessagePipeServer::DropUnreadTerminal() {
    log_.Write("message pipe: the terminal has left " + std::to_string(outgoingBytes_) +
               " bytes unread; its connection is dropped");
    outgoing_.clear();
    outgoingBytes_ = 0;
    channel_.Close();
}

void MessagePipeServer::SendClose() { Queue(PipeMessage::Short(TM_CLOSE)); }

void MessagePipeServer::SendLineClosed(const std::string& notice) { QueueText(TM_LINE_CLOSED, notice); }

void MessagePipeServer::SendScriptLine(const std::string& line) { QueueText(TM_SCRIPT_LINE, line); }

void MessagePipeServer::SendScriptError(const std::string& report) { QueueText(TM_SCRIPT_ERROR, report); }

void MessagePipeServer::SendLineState(const std::string& line, bool away) {
    QueueText(TM_LINE_STATE, line, away ? 1 : 0);
}

void MessagePipeServer::SendTransferStatus(const transfer_records::TransferStatusRecord& status) {
    Queue(status.Encode());
}

void MessagePipeServer::SendPullRequest(std::uint32_t number, const std::string& prompt) {
    QueueText(TM_PULL_REQUEST, prompt, number);
}

void MessagePipeServer::SendScriptDirectory(const std::string& directory) {
    QueueText(TM_SCRIPT_DIRECTORY, directory);
}

void MessagePipeServer::SendProtocols(std::uint32_t direction,
                                      const std::vector<std::pair<std::string, std::uint32_t>>& protocols,
                                      const std::string& startDirectory) {
    // One record goes out for each protocol, then an end record with their number: three protocols
    // make four records, the last with 3 in p1. The direction travels in p2 of each, so the
    // terminal can tell which query is being answered.
    for (const auto& [name, flags] : protocols) QueueText(TM_PROTOCOL, name, flags, direction);
    QueueText(TM_PROTOCOLS_END, startDirectory, static_cast<std::uint32_t>(protocols.size()), direction);
}

void MessagePipeServer::SendTransferEnded(bool completed, const std::string& line) {
    QueueText(TM_TRANSFER_ENDED, line, completed ? 1 : 0);
}

void MessagePipeServer::SendPhonebook(const std::vector<phonebook_records::EntryRecord>& entries,
                                      const std::string& path, const std::vector<std::string>& problems) {
    for (const phonebook_records::EntryRecord& entry : entries)
        for (const PipeMessage& piece : entry.Pieces()) Queue(piece);
    // The end record is queued even when there are no entries, so an empty phonebook still gets an
    // answer with its path and problems.
    Queue(phonebook_records::EndRecord(entries.size(), path, problems));
}

// The request's own record code goes back in p2, which tells the terminal what the outcome belongs
// to.
void MessagePipeServer::SendPhonebookDone(std::uint32_t request, bool done, const std::string& line) {
    QueueText(TM_PHONEBOOK_DONE, line, done ? 1 : 0, request);
}

// Text too long for one record is cut without notice, not spread over several; longer content
// needs pieces, as the phonebook and the clipboard use.
void MessagePipeServer::QueueText(std::uint32_t code, const std::string& text, std::uint32_t p1,
                                  std::uint32_t p2) {
    // The data's last byte stays zero: the text arrives NUL-terminated.
    std::size_t length = std::min(text.size(), PipeMessage::DataSize - 1);
    Queue(PipeMessage::Long(code, p1, p2, text.data(), length));
}

void MessagePipeServer::Handle(const PipeMessage& message) {
    // During a copy each record is offered to the clipboard first. One that is not the expected
    // piece ends the copy but is not lost: it goes on to the switch below and is handled as usual.
    if (clipboard_.Copying()) {
        if (clipboard_.AddPiece(message)) {
            if (!clipboard_.Copying())
                log_.Write("clipboard: " + std::to_string(clipboard_.Text().size()) + " bytes copied");
            return;
        }
        log_.Write("clipboard: copy abandoned, record " + std::to_string(message.code) + " out of turn");
    }
    switch (message.code) {
        case TM_CLIPBOARD:
            HandleClipboard(message);
            break;
        case TM_CLIPBOARD_DATA:
            log_.Write("clipboard: piece outside a copy dropped");
            break;
        case TM_CLOSE_ACK:
            closeAcknowledged_ = true;
            log_.Write("terminal acknowledged the close");
            break;
        case TM_PID:
            log_.Write("terminal process id " + std::to_string(message.p1));
            break;
        case TM_TERM_NAME:
            log_.Write("terminal emulation \"" + message.Text() + "\"");
            break;
        case TM_FRONT_END:
            log_.Write("terminal front end \"" + message.Text() + "\"");
            break;
        case TM_SIZE:
        case TM_WINDOW_SIZE:
            // Both measures must lie between 1 and 65535, so they fit in 16 bits. A size of 80 x 0
            // is still logged, but the callback does not hear of it.
            if (onSize && message.p1 > 0 && message.p2 > 0 && message.p1 < 65536 && message.p2 < 65536)
                onSize(message.p1, message.p2);
            log_.Write(
                std::string(message.code == TM_SIZE ? "terminal size " : "terminal window resized to ") +
                std::to_string(message.p1) + " x " + std::to_string(message.p2));
            break;
        case TM_RUN_MACRO:
            HandleMacroPiece(message);
            break;
        case TM_QUERY_PROTOCOLS:
            // The direction is checked before the callback, which therefore sees only upload or
            // download.
            if (message.p1 != TRANSFER_UPLOAD && message.p1 != TRANSFER_DOWNLOAD)
                log_.Write("message pipe: a protocol query for direction " + std::to_string(message.p1) +
                           " ignored");
            else if (onQueryProtocols)
                onQueryProtocols(message.p1);
            break;
        case TM_START_TRANSFER:
            HandleTransferPiece(message);
            break;
        case TM_RUN_SCRIPT:
            if (onRunScript) onRunScript(message.Text());
            break;
        case TM_QUERY_SCRIPT_DIRECTORY:
            if (onQueryScriptDirectory) onQueryScriptDirectory();
            break;
        case TM_PULL_ANSWER:
            if (onPullAnswer) onPullAnswer(message.p1, message.Text(), message.p2 == 1);
            break;
        case TM_SHOW_REXX_CONTROL:
            log_.Write("terminal asks for the REXX control");
            if (onShowRexxControl) onShowRexxControl();
            break;
        case TM_TERMINAL_WINDOW:
            if (onTerminalWindow) onTerminalWindow(message.p1);
            break;
        case TM_LINE_CONTROL:
            if (onLineControl) onLineControl(message.p1, message.Text());
            break;
        case TM_QUERY_CAPTURE:
            if (onQueryCapture) onQueryCapture();
            break;
        case TM_CAPTURE:
            if (onCapture) onCapture(message.p1 == 1, message.Text());
            break;
        case TM_HEX_VIEW:
            if (onHexView) onHexView(message.p1 == 1);
            break;
        case TM_QUERY_PHONEBOOK:
            if (onQueryPhonebook) onQueryPhonebook();
            break;
        case TM_SAVE_PHONEBOOK_ENTRY:
            HandlePhonebookPiece(message);
            break;
        case TM_DELETE_PHONEBOOK_ENTRY:
            // An empty name is dropped here, so the callback never has to deal with one; calling
            // an entry follows the same rule.
            if (onDeletePhonebookEntry && !message.Text().empty()) onDeletePhonebookEntry(message.Text());
            break;
        case TM_CALL_PHONEBOOK_ENTRY:
            if (onCallPhonebookEntry && !message.Text().empty()) onCallPhonebookEntry(message.Text());
            break;
        default:
            // An unknown code is logged and otherwise has no effect on the connection.
            log_.Write("message pipe: ignored record code " + std::to_string(message.code));
            break;
    }
}

void MessagePipeServer::HandleMacroPiece(const PipeMessage& piece) {
    // p1 is the number of bytes used in this piece. It has to be checked against DataSize before
    // the append, which would otherwise read past the record's data, and before the sum, which a
    // huge value could make wrap around.
    if (!piece.isLong || piece.p1 > PipeMessage::DataSize || macro_.size() + piece.p1 > LargestMacro) {
        log_.Write("message pipe: a macro piece that is malformed or too much; the macro is dropped");
        macro_.clear();
        return;
    }
    macro_.append(piece.data.data(), piece.p1);
    // A p2 of 1 marks the last piece; until it comes, the text only collects in macro_.
    if (piece.p2 != 1) return;
    std::string source = std::move(macro_);
    // A moved-from string has no guaranteed content, so it is cleared explicitly. This is done
    // before the callback, so the next macro starts from nothing.
    macro_.clear();
    if (onRunMacro) onRunMacro(std::move(source));
}

void MessagePipeServer::HandleTransferPiece(const PipeMessage& piece) {
    using Step = transfer_records::TransferStartRecord::Assembler::Step;
    Step step = transferRequest_.Add(piece);
    if (step == Step::More) return;
    std::optional<transfer_records::TransferStartRecord> request;
    // Two things can go wrong: the pieces may not fit together, or the finished whole may not
    // decode. Both leave request empty and share the refusal below.
    if (step == Step::Complete) request = transferRequest_.Take();
    if (!request) {
        log_.Write("message pipe: a transfer request that is malformed or too long; refused");
        // The refusal uses the same record as the end of a real transfer, so the terminal gets an
        // answer to its request.
        SendTransferEnded(false, "Transfer refused: the request was malformed");
        return;
    }
    if (onStartTransfer) onStartTransfer(std::move(*request));
}

void MessagePipeServer::HandlePhonebookPiece(const PipeMessage& piece) {
    using Step = record_fields::PieceAssembler::Step;
    Step step = phonebookSave_.Add(piece);
    if (step == Step::More) return;
    std::optional<std::pair<std::string, phonebook_records::EntryRecord>> save;
    // The assembled data yields two parts, a string and the entry itself, and the callback
    // receives them separately. As with a transfer request, data that does not decode is refused
    // like pieces that do not fit.
    if (step == Step::Complete) save = phonebook_records::EntryRecord::FromSaveData(phonebookSave_.Take());
    if (!save) {
        log_.Write("message pipe: a directory entry that is malformed or too long; refused");
        SendPhonebookDone(TM_SAVE_PHONEBOOK_ENTRY, false, "Not saved: the entry did not arrive whole");
        return;
    }
    if (onSavePhonebookEntry) onSavePhonebookEntry(std::move(save->first), std::move(save->second));
}

void MessagePipeServer::HandleClipboard(const PipeMessage& request) {
    if (request.p1 == CLIPBOARD_COPY) {
        // p2 is the announced size, and BeginCopy decides whether to take it. If accepted, the
        // pieces follow as separate records, which Handle gives to the clipboard while Copying
        // holds.
        bool accepted = clipboard_.BeginCopy(request.p2);
        Queue(PipeMessage::Short(TM_CLIPBOARD_REPLY, accepted ? 1 : 0));
        if (!accepted)
            log_.Write("clipboard: refused a copy of " + std::to_string(request.p2) + " bytes");
        else if (!clipboard_.Copying())
            log_.Write("clipboard: emptied");
    } else if (request.p1 == CLIPBOARD_PASTE) {
        // The reply is queued ahead of the pieces, and the queue keeps its order, so the terminal
        // learns that the paste was accepted before any data arrives.
        Queue(PipeMessage::Short(TM_CLIPBOARD_REPLY, 1));
        for (const PipeMessage& piece : clipboard_.PastePieces()) Queue(piece);
        log_.Write("clipboard: " + std::to_string(clipboard_.Text().size()) + " bytes pasted");
    } else {
        // An unknown request is answered with 0 as well, so each clipboard request gets a reply.
        Queue(PipeMessage::Short(TM_CLIPBOARD_REPLY, 0));
        log_.Write("clipboard: refused request " + std::to_string(request.p1));
    }
}

}  // namespace host
