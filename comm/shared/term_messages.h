// The message pipe between the host and its terminal, as both ends speak it:
// the record codes and the records, 32-bit little-endian words in a 12-byte
// short form (code, p1, p2) or a 912-byte long form that adds 900 bytes of data.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

inline constexpr std::uint32_t TM_CLOSE = 1;
inline constexpr std::uint32_t TM_CLOSE_ACK = 2;
inline constexpr std::uint32_t TM_CLIPBOARD = 5;
inline constexpr std::uint32_t TM_CLIPBOARD_REPLY = 6;
inline constexpr std::uint32_t TM_CLIPBOARD_DATA = 7;
inline constexpr std::uint32_t TM_QUERY_PID = 9;
inline constexpr std::uint32_t TM_PID = 10;
inline constexpr std::uint32_t TM_QUERY_TERM_NAME = 13;
inline constexpr std::uint32_t TM_TERM_NAME = 14;
inline constexpr std::uint32_t TM_QUERY_FRONT_END = 15;
inline constexpr std::uint32_t TM_FRONT_END = 16;
inline constexpr std::uint32_t TM_QUERY_SIZE = 17;
inline constexpr std::uint32_t TM_SIZE = 18;
inline constexpr std::uint32_t TM_SET_PRIORITY = 19;

// Records of our own, above the codes of the original set.
// Terminal to host, short: the user resized the terminal's window; p1 = total
// rows, p2 = total columns of the buffer now. The host gives the line's
// window that size (a program on a pseudo-terminal sees it), as it does for
// the TM_SIZE answer.
inline constexpr std::uint32_t TM_WINDOW_SIZE = 101;
// Terminal to host, short, no fields: the user asked for the REXX control
// window ("Show REXX Control").
inline constexpr std::uint32_t TM_SHOW_REXX_CONTROL = 102;
// Host to terminal, long: the line has closed (a serial or TCP line whose far
// end hung up); data = a notice, NUL-terminated, that the terminal shows on
// its bottom line, the screen otherwise left as it is, until a key is
// pressed; it then ends as its quit key ends it. p1 and p2 are not used.
inline constexpr std::uint32_t TM_LINE_CLOSED = 103;
// Terminal to host, long: a key program's ExecuteRexx macro for the host to
// run, its source (from the terminal's macro space) in pieces; p1 = the
// source bytes in this record's data, p2 = 1 on the last piece, else 0. The
// host runs it once the last piece is in, beside any scripts that run.
inline constexpr std::uint32_t TM_RUN_MACRO = 104;
// Host to terminal, long: the latest SAY or error line of a script the host
// runs, NUL-terminated in data (cut at 899 bytes); a text-mode terminal shows
// it on its bottom line for a while. p1 and p2 are not used.
inline constexpr std::uint32_t TM_SCRIPT_LINE = 105;
// Host to terminal, long: a script ended with an error; data = the
// interpreter's message whole (the failing line and the error's texts) and
// where the script log is, lines separated by LF, NUL-terminated (cut at 899
// bytes). A text-mode terminal shows it in a box until a key. p1 and p2 are
// not used.
inline constexpr std::uint32_t TM_SCRIPT_ERROR = 111;
// Terminal to host, long: run a script the user named; data = the script's
// file name and its arguments as typed, NUL-terminated (a relative name is
// looked up in "ScriptFileLoc", else in the settings places' scripts/). p1
// and p2 are not used.
inline constexpr std::uint32_t TM_RUN_SCRIPT = 106;
// Terminal to host, short, no fields: where do script names start? The host
// answers with TM_SCRIPT_DIRECTORY.
inline constexpr std::uint32_t TM_QUERY_SCRIPT_DIRECTORY = 107;
// Host to terminal, long: the answer; data = "ScriptFileLoc" (or the user's
// script directory), NUL-terminated.
inline constexpr std::uint32_t TM_SCRIPT_DIRECTORY = 108;
// Host to terminal, long: a script's PULL waits for a line from the user;
// data = the prompt (the script's last SAY line, or empty), NUL-terminated;
// p1 = a number the answer repeats. The terminal asks on its bottom line.
inline constexpr std::uint32_t TM_PULL_REQUEST = 109;
// Terminal to host, long: the line typed; data = the line, NUL-terminated;
// p1 = the request's number; p2 = 1 when the user backed out with Esc (the
// script then reads an empty line).
inline constexpr std::uint32_t TM_PULL_ANSWER = 110;

// Host to terminal, long: the state of the file transfer that has the line,
// sent twice a second while it runs; data = the fields of TransferStatusRecord
// (transfer_records.h). Keys typed meanwhile do not reach the line; Esc
// aborts the transfer (the terminal sends it as ever, the host acts on it).
// p1 and p2 are not used.
inline constexpr std::uint32_t TM_TRANSFER_STATUS = 120;
// Terminal to host, short: the user asks to send (p1 = TRANSFER_UPLOAD) or
// receive (p1 = TRANSFER_DOWNLOAD) files. The host answers with one
// TM_PROTOCOL for each loaded protocol of that direction and then
// TM_PROTOCOLS_END.
inline constexpr std::uint32_t TM_QUERY_PROTOCOLS = 121;
// Host to terminal, long: one protocol; data = its name, NUL-terminated;
// p1 = PROTOCOL_* flags; p2 = the direction asked.
inline constexpr std::uint32_t TM_PROTOCOL = 122;
// Host to terminal, long: the list is complete; p1 = the number of
// TM_PROTOCOL records sent before it, p2 = the direction asked; data = the
// directory that file names start in ("UploadLoc" for an upload, the
// download directory for a download), NUL-terminated.
inline constexpr std::uint32_t TM_PROTOCOLS_END = 123;
// Terminal to host, long, in pieces: start a transfer. The pieces' data
// joined is the protocol's name and then each file name, every one
// NUL-terminated (TransferStartRecord); p1 = the bytes in this piece, p2 = 1
// on the last piece, else 0. The host refuses more than 64 KiB, a protocol
// it does not have, and a request while a transfer runs, answering each with
// TM_TRANSFER_ENDED.
inline constexpr std::uint32_t TM_START_TRANSFER = 124;
// Host to terminal, long: the transfer has ended (or was refused); p1 = 1
// when it completed, else 0; data = what became of it and of each file, one
// NUL-terminated line. The same line is written to the screen as well.
inline constexpr std::uint32_t TM_TRANSFER_ENDED = 125;

// Terminal to host, short: the terminal's window on the display (p1 = its
// X11 window id), sent once when both the window and the pipe are there; the
// host's own windows (transfer status, REXX control, settings) then stand
// over it, centred and above it.
inline constexpr std::uint32_t TM_TERMINAL_WINDOW = 126;

// Terminal to host, long: the user works a control of the line (a command
// key): p1 = LINE_* below; data = for LINE_SET_SERIAL the new speed and
// framing as typed ("9600 7E1", "115200 8N1 rtscts"), NUL-terminated, else
// empty. The host answers with TM_LINE_STATE, also when the line has no such
// control (a program or TCP line), then saying so.
inline constexpr std::uint32_t TM_LINE_CONTROL = 130;
// Host to terminal, long: the line's state for the terminal's status line;
// data = one line, NUL-terminated ("DTR RTS | CTS DSR -DCD -RI 115200 8N1",
// "break sent", "waiting for /dev/ttyUSB0"); p1 = 1 while the line is away
// (a device that went and is waited for), else 0. Sent on each control, on
// every change of the modem's lines, and when a device goes and comes back.
inline constexpr std::uint32_t TM_LINE_STATE = 131;

// The session record: capture to a file and the hex view of the line.
// Terminal to host, short, no fields: is a capture running, and what would a
// new one be called? The host answers with TM_CAPTURE_NAME.
inline constexpr std::uint32_t TM_QUERY_CAPTURE = 140;
// Host to terminal, long: the answer; p1 = 1 while a capture runs (data =
// its file), else 0 (data = the name a new one gets by default:
// kaltrix-YYYYMMDD-HHMMSS.log in the user's directory for logs);
// NUL-terminated.
inline constexpr std::uint32_t TM_CAPTURE_NAME = 141;
// Terminal to host, long: p1 = 1 starts a capture into the file in data
// (NUL-terminated; a relative name is in the directory for logs; the format
// by its extension, else the session's), p1 = 0 stops the one that runs.
// The host answers with TM_CAPTURE_STATE.
inline constexpr std::uint32_t TM_CAPTURE = 142;
// Host to terminal, long: the capture has started, stopped, failed or was
// refused; p1 = 1 while one runs, else 0; data = one line for the status
// line ("capturing (text) to F", "capture stopped, No space left on
// device: 16384 bytes in F"), NUL-terminated.
inline constexpr std::uint32_t TM_CAPTURE_STATE = 143;
// Terminal to host, short: p1 = 1 when the terminal shows its hex view and
// wants the line's bytes, 0 when it no longer does.
inline constexpr std::uint32_t TM_HEX_VIEW = 144;
// Host to terminal, long: bytes of the line while the hex view is on,
// received (TM_HEX_RECEIVED) or sent (TM_HEX_SENT); p1 = the bytes in data
// (1 to 900), p2 = when the host saw them, in milliseconds since the local
// midnight.
inline constexpr std::uint32_t TM_HEX_RECEIVED = 145;
inline constexpr std::uint32_t TM_HEX_SENT = 146;
// Host to terminal, short: bytes the hex view did not get because the
// message pipe had too much waiting; p1 = received, p2 = sent.
inline constexpr std::uint32_t TM_HEX_SKIPPED = 147;
// Set to 1 in a text-mode terminal's environment by kaltrix --hex: the
// terminal starts in its hex view (and the host feeds it from the start).
inline constexpr char HexViewVariable[] = "KALTRIX_HEX_VIEW";

// The dialing directory, for the windowed terminals' dialog: the host owns
// the directory (phonebook.ini as its profile names it) and starts the calls.
// Terminal to host, short: the user opens the directory. The host answers
// with one TM_PHONEBOOK_ENTRY per entry it can call, then TM_PHONEBOOK_END.
inline constexpr std::uint32_t TM_QUERY_PHONEBOOK = 150;
// Host to terminal, long, in pieces (record_fields.h): one entry, its fields
// as phonebook_records::EntryRecord has them: the name, the address as a
// list shows it, then key and value in turn as phonebook.ini holds them.
inline constexpr std::uint32_t TM_PHONEBOOK_ENTRY = 151;
// Host to terminal, long: the list is complete; p1 = the number of
// TM_PHONEBOOK_ENTRY records before it; data = the directory's file and then
// what was left out of it and why, one line each, every text NUL-terminated
// (cut to fit).
inline constexpr std::uint32_t TM_PHONEBOOK_END = 152;
// Terminal to host, long, in pieces: add an entry or change one; the fields
// are the name the entry had (empty for a new one) and then the entry's name
// and its keys and values in turn. The host answers with TM_PHONEBOOK_DONE
// and, when the file changed, with the list again.
inline constexpr std::uint32_t TM_SAVE_PHONEBOOK_ENTRY = 153;
// Terminal to host, long: delete the entry named in data (NUL-terminated);
// answered as a save is.
inline constexpr std::uint32_t TM_DELETE_PHONEBOOK_ENTRY = 154;
// Terminal to host, long: call the entry named in data: a session of its
// own, in a window of its own, which goes on when this one ends. The host
// answers with TM_PHONEBOOK_DONE at once, and again when the call has
// connected or failed.
inline constexpr std::uint32_t TM_CALL_PHONEBOOK_ENTRY = 155;
// Host to terminal, long: what became of a request; p1 = 1 done (a call:
// started, or connected), 0 refused or failed; p2 = the request's code;
// data = a line for the user, NUL-terminated ("Calling Vert...", "Vert:
// connected", "Vert: failed cannot connect to ...: Connection refused", "an
// entry named Vert is there already").
inline constexpr std::uint32_t TM_PHONEBOOK_DONE = 156;

// TM_LINE_CONTROL's p1.
inline constexpr std::uint32_t LINE_BREAK = 1;
inline constexpr std::uint32_t LINE_TOGGLE_DTR = 2;
inline constexpr std::uint32_t LINE_TOGGLE_RTS = 3;
inline constexpr std::uint32_t LINE_PULSE_DTR = 4;
inline constexpr std::uint32_t LINE_SHOW_STATE = 5;
inline constexpr std::uint32_t LINE_SET_SERIAL = 6;

// TM_QUERY_PROTOCOLS' p1 and TM_PROTOCOL's p2.
inline constexpr std::uint32_t TRANSFER_UPLOAD = 1;
inline constexpr std::uint32_t TRANSFER_DOWNLOAD = 2;
// TM_PROTOCOL's p1.
inline constexpr std::uint32_t PROTOCOL_DEFAULT = 1;            // "DefUploadProt" / "DefDownloadProt"
inline constexpr std::uint32_t PROTOCOL_NAMES_FROM_SENDER = 2;  // a receive that asks for no file names

// TM_CLIPBOARD's p1.
inline constexpr std::uint32_t CLIPBOARD_COPY = 1;
inline constexpr std::uint32_t CLIPBOARD_PASTE = 2;

// One record. Built zero-filled, so a field a message does not use goes out
// as 0, never as stale memory.
struct PipeMessage {
    static constexpr std::size_t ShortSize = 12;
    static constexpr std::size_t DataSize = 900;
    static constexpr std::size_t LongSize = ShortSize + DataSize;

    std::uint32_t code = 0, p1 = 0, p2 = 0;
    bool isLong = false;
    std::array<char, DataSize> data{};

    static PipeMessage Short(std::uint32_t code, std::uint32_t p1 = 0, std::uint32_t p2 = 0) {
        PipeMessage m;
        m.code = code;
        m.p1 = p1;
        m.p2 = p2;
        return m;
    }
    // Data past 900 bytes is cut off.
    static PipeMessage Long(std::uint32_t code, std::uint32_t p1, std::uint32_t p2, const char* bytes,
                            std::size_t length) {
        PipeMessage m = Short(code, p1, p2);
        m.isLong = true;
        std::memcpy(m.data.data(), bytes, std::min(length, DataSize));
        return m;
    }

    // The record's bytes: 12 or 912 of them.
    std::string Encode() const {
        std::string out;
        out.reserve(LongSize);
        PutWord(out, code);
        PutWord(out, p1);
        PutWord(out, p2);
        if (isLong) out.append(data.data(), DataSize);
        return out;
    }
    // A record as read; shorter than 12 bytes is no record. Data missing from
    // a short read counts as zero.
    static std::optional<PipeMessage> Decode(const char* bytes, std::size_t length) {
        if (length < ShortSize) return std::nullopt;
        PipeMessage m = Short(GetWord(bytes), GetWord(bytes + 4), GetWord(bytes + 8));
        m.isLong = length > ShortSize;
        std::memcpy(m.data.data(), bytes + ShortSize, std::min(length - ShortSize, DataSize));
        return m;
    }
    // The data as a NUL-terminated text, never past the 900 bytes.
    std::string Text() const { return std::string(data.data(), strnlen(data.data(), DataSize)); }

private:
    static void PutWord(std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    static std::uint32_t GetWord(const char* bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        return value;
    }
};
