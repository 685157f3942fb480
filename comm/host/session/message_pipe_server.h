// The host's side of the terminal's message pipe ("CommMsgPipe"): asks the
// terminal for its process id, names and size once it connects (the answers
// go to the log, the size to the line), sets its priority when told to,
// answers its clipboard copy and paste transactions from the session's
// clipboard, takes the key program's macros to run and the transfers the user asks for, and asks it to close
// with TM_CLOSE. Records to the terminal wait in a queue, so a slow terminal never blocks the host; a
// terminal that lets more than OutgoingLimit bytes of them wait (asking for pastes it never reads, say) is
// not reading its pipe, and its connection is dropped.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

#include "host/session/clipboard.h"
#include "host/session/pipe_channel.h"
#include "shared/phonebook_records.h"
#include "shared/transfer_records.h"

namespace host {

class HostLog;

class MessagePipeServer {
public:
    // Room for the records of a few pastes of the largest clipboard.
    static constexpr std::size_t OutgoingLimit = 4 << 20;

    MessagePipeServer(HostLog& log, std::optional<unsigned> priority);

    bool Create(std::string& error) { return channel_.Create(error); }
    // Takes the terminal's connection when it is there, and queues the queries.
    bool TryConnect();
    bool Connected() const { return channel_.Connected(); }
    int Descriptor() const { return channel_.Descriptor(); }
    int ListenDescriptor() const { return channel_.ListenDescriptor(); }
    bool WantWrite() const { return !outgoing_.empty(); }

    // Handle what has arrived / send what is queued; false once the terminal
    // has dropped the pipe.
    bool OnReadable();
    bool OnWritable();

    void SendClose();
    // Tells the terminal that the line has closed, with the notice to show.
    void SendLineClosed(const std::string& notice);
    // A script's latest line, for the terminal to show.
    void SendScriptLine(const std::string& line);
    void SendScriptError(const std::string& report);
    void SendLineState(const std::string& line, bool away);
    void SendTransferStatus(const transfer_records::TransferStatusRecord& status);
    // The answer to TM_QUERY_PROTOCOLS: each name with its PROTOCOL_* flags,
    // and the directory that file names start in.
    void SendProtocols(std::uint32_t direction,
                       const std::vector<std::pair<std::string, std::uint32_t>>& protocols,
                       const std::string& startDirectory);
    void SendTransferEnded(bool completed, const std::string& line);
    // A script's PULL for the terminal to ask, and where script names start.
    void SendPullRequest(std::uint32_t number, const std::string& prompt);
    void SendScriptDirectory(const std::string& directory);
    // The session record: the answer to TM_QUERY_CAPTURE, a capture's change
    // for the status line, and a record of the hex view's feed, queued only
    // while less than BusyLimit waits (false: not queued).
    void SendCaptureName(bool capturing, const std::string& file);
    void SendCaptureState(bool capturing, const std::string& line);
    static constexpr std::size_t BusyLimit = 256 << 10;
    bool SendIfRoom(const PipeMessage& record);
    // The dialing directory's entries, its file and what was left out of it;
    // what became of a request (TM_PHONEBOOK_DONE).
    void SendPhonebook(const std::vector<phonebook_records::EntryRecord>& entries, const std::string& path,
                       const std::vector<std::string>& problems);
    void SendPhonebookDone(std::uint32_t request, bool done, const std::string& line);
    void Close() { channel_.Close(); }
    bool CloseAcknowledged() const { return closeAcknowledged_; }
    // Called when the terminal reports its size, and when its window is resized.
    std::function<void(unsigned rows, unsigned columns)> onSize;
    // Called with a key program's macro once its last piece is in.
    std::function<void(std::string source)> onRunMacro;
    static constexpr std::size_t LargestMacro = 1 << 20;
    // Called when the user asks to send or receive (TRANSFER_UPLOAD or
    // TRANSFER_DOWNLOAD), and with the transfer chosen once its last piece
    // is in. A malformed request is answered with TM_TRANSFER_ENDED here.
    std::function<void(std::uint32_t direction)> onQueryProtocols;
    std::function<void(transfer_records::TransferStartRecord request)> onStartTransfer;
    // The script the user named, as typed (TM_RUN_SCRIPT); where script
    // names start (TM_QUERY_SCRIPT_DIRECTORY); a PULL's answer
    // (TM_PULL_ANSWER; backedOut when the user pressed Esc).
    std::function<void(std::string typed)> onRunScript;
    std::function<void()> onQueryScriptDirectory;
    std::function<void(std::uint32_t number, std::string line, bool backedOut)> onPullAnswer;
    // The user asked for the REXX control window.
    std::function<void()> onShowRexxControl;
    std::function<void(std::uint32_t nativeWindow)> onTerminalWindow;
    // TM_QUERY_CAPTURE; TM_CAPTURE (start: the file as typed, else stop); TM_HEX_VIEW.
    std::function<void()> onQueryCapture;
    std::function<void(bool start, std::string file)> onCapture;
    std::function<void(bool on)> onHexView;
    // TM_LINE_CONTROL: LINE_* and, for LINE_SET_SERIAL, the text typed.
    std::function<void(std::uint32_t control, std::string text)> onLineControl;
    // The dialing directory's requests: the list; an entry saved (the name
    // it had, empty for a new one) once its last piece is in (a malformed
    // one is answered here); an entry deleted, called.
    std::function<void()> onQueryPhonebook;
    std::function<void(std::string oldName, phonebook_records::EntryRecord entry)> onSavePhonebookEntry;
    std::function<void(std::string name)> onDeletePhonebookEntry;
    std::function<void(std::string name)> onCallPhonebookEntry;

private:
    void Handle(const PipeMessage& message);
    void HandleClipboard(const PipeMessage& request);
    void HandleMacroPiece(const PipeMessage& piece);
    void HandleTransferPiece(const PipeMessage& piece);
    void HandlePhonebookPiece(const PipeMessage& piece);
    void Queue(const PipeMessage& message);
    void QueueText(std::uint32_t code, const std::string& text, std::uint32_t p1 = 0, std::uint32_t p2 = 0);
    void DropUnreadTerminal();

    HostLog& log_;
    std::optional<unsigned> priority_;
    PipeChannel channel_{"CommMsgPipe", PipeChannel::Kind::Messages};
    Clipboard clipboard_;
    std::string macro_;  // the pieces of a TM_RUN_MACRO so far
    transfer_records::TransferStartRecord::Assembler transferRequest_;
    record_fields::PieceAssembler phonebookSave_{TM_SAVE_PHONEBOOK_ENTRY, phonebook_records::LargestEntry};
    std::deque<std::string> outgoing_;
    std::size_t outgoingBytes_ = 0;
    bool closeAcknowledged_ = false;
};

}  // namespace host
