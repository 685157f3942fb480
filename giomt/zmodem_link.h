// Zmodem framing on a line: hex and binary headers (CRC-16, CRC-32), data
// subpackets with ZDLE escaping, and their decoding from untrusted input,
// including the remote cancel (five CANs in a row).
#pragma once

#include "giomt/session.h"

#include <cstddef>
#include <cstdint>

namespace giomt {

namespace z {
constexpr uint8_t PAD = '*';
constexpr uint8_t DLE = 0x18;
constexpr uint8_t BIN = 'A';
constexpr uint8_t HEX = 'B';
constexpr uint8_t BIN32 = 'C';
constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;

// XON and XOFF, with or without the parity bit: the line's flow control,
// never data, and never sent plain.
constexpr bool IsFlowControl(int c) { return (c & 0x7F) == XON || (c & 0x7F) == XOFF; }

enum Frame : int {
    RQINIT = 0,
    RINIT = 1,
    SINIT = 2,
    ACK = 3,
    FILE = 4,
    SKIP = 5,
    NAK = 6,
    ABORT = 7,
    FIN = 8,
    RPOS = 9,
    DATA = 10,
    EOF_ = 11,
    FERR = 12,
    CRC = 13,
    CHALLENGE = 14,
    COMPL = 15,
    CAN = 16,
    FREECNT = 17,
    COMMAND = 18,
    STDERR = 19,
};

// Subpacket ends.
constexpr uint8_t CRCE = 'h';  // end of frame, a header follows
constexpr uint8_t CRCG = 'i';  // the frame goes on, no answer
constexpr uint8_t CRCQ = 'j';  // the frame goes on, ZACK wanted
constexpr uint8_t CRCW = 'k';  // end of frame, ZACK wanted
constexpr uint8_t RUB0 = 'l';
constexpr uint8_t RUB1 = 'm';

// ZRINIT flags (ZF0).
constexpr uint8_t CANFDX = 0x01;
constexpr uint8_t CANOVIO = 0x02;
constexpr uint8_t CANFC32 = 0x20;
constexpr uint8_t ESCCTL = 0x40;
// ZSINIT flag (ZF0): the sender wants control characters escaped.
constexpr uint8_t TESCCTL = 0x40;
// ZFILE conversion (ZF0).
constexpr uint8_t CBIN = 1;
constexpr uint8_t CRESUM = 3;
}  // namespace z

struct ZHeader {
    int type = -1;
    uint8_t b[4] = {};  // ZP0..ZP3 (position, low byte first) = ZF3..ZF0
    bool crc32 = false;

    uint32_t Position() const {
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    uint8_t F0() const { return b[3]; }
    static ZHeader At(int type, uint32_t position);
    static ZHeader Flags(int type, uint8_t f0, uint8_t f1 = 0);
};

class ZLink {
public:
    // Read results other than data (all negative).
    static constexpr int Timeout = Line::Timeout;
    static constexpr int Closed = Line::Closed;
    static constexpr int Aborted = Session::Aborted;
    static constexpr int Cancelled = -4;  // the peer sent the cancel sequence
    static constexpr int BadCrc = -5;
    static constexpr int Garbage = -6;
    static constexpr int TooLong = -7;

    explicit ZLink(Session& session);

    // A hex header is a request or an answer the peer waits for: it goes
    // out at once.
    void SendHex(const ZHeader& header);
    // ZBIN32 when crc32 is set, else ZBIN.
    void SendBinary(const ZHeader& header);
    void SendData(const uint8_t* data, size_t length, uint8_t frameEnd);
    bool Flush() { return s_.line.Flush(); }

    // A header's type, or one of the negative results.
    int ReadHeader(ZHeader& header, int timeoutMs);
    // A subpacket: its end (CRCE..CRCW) with length set, or a negative result.
    int ReadData(uint8_t* buffer, size_t max, size_t& length, bool crc32, int timeoutMs);

    void SetEscapeAll(bool on);
    bool crc32 = false;  // for what this side sends

    // The status code that reports a read result (Timeout, BadCrc ...).
    static int StatusOf(int result);
    // For a read's negative result: 0 when the transfer can go on (the error
    // reported and counted), else the status that ended it, reported and,
    // where this side stops, with the cancel sequence sent.
    int Recover(int result);

private:
    Session& s_;
    uint8_t escape_[256];  // 1: always escaped; 2: escaped after '@' (telnet's CR)
    uint8_t last_ = 0;
    bool escapeAll_ = false;

    size_t Escape(uint8_t* out, const uint8_t* data, size_t length);
    int ReadEscaped(int timeoutMs);
    int ReadHex(int timeoutMs);
    void SkipLineEnd(uint8_t expected);
};

}  // namespace giomt
