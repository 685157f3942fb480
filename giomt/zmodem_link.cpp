/*
 * Frames Zmodem headers and data subpackets for a line and decodes them from it. Binary headers
 * and data go out through one escape table, and the last byte sent is remembered between calls
 * because one escape rule depends on it. SendHex flushes the line itself, while SendBinary and
 * SendData only commit their bytes to it. Reads return a value or a negative result, which Recover
 * turns into leave to go on or the transfer's final status. A header is read before its data,
 * since it shows which check width ReadData must be given.
 */
#include "giomt/zmodem_link.h"

#include "giomt/checksum.h"
#include "giomt/giomt.h"

#include <array>
#include <cstring>

namespace giomt {

namespace {
// A flood of bytes that never forms a header ends the search like a time-out.
constexpr int GarbageLimit = 256 * 1024;
// CAN and ZDLE are the same byte, 0x18, so both ReadHeader and ReadEscaped count runs of it to
// tell a cancel from an escape.
constexpr int CancelRun = 5;
// Kept short because a peer may leave the line end out, and the header is already complete by
// then.
constexpr int LineEndWaitMs = 200;
const char HexDigits[] = "0123456789abcdef";

// The bytes of a subpacket that are not plain data: ZDLE and the flow-control
// characters. A table, so that random data takes one well-predicted branch.
constexpr auto SpecialInData = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c) special[c] = c == z::DLE || z::IsFlowControl(c);
    return special;
}();

// A CRC-32 as it stands on the line, low byte first.
uint32_t Crc32At(const uint8_t* p) {
    // The top byte is widened first, since a promoted int shifted left by 24 could run into its
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

// Position 0x11189313 is stored as 13 93 18 11.
ZHeader ZHeader::At(int type, uint32_t position) {
    ZHeader h;
    h.type = type;
    for (int i = 0; i < 4; ++i) h.b[i] = static_cast<uint8_t>(position >> (8 * i));
    return h;
}

// Flags run opposite to positions: ZF0 is the last of the four bytes, ZF1 the one before it.
ZHeader ZHeader::Flags(int type, uint8_t f0, uint8_t f1) {
    ZHeader h;
    h.type = type;
    h.b[3] = f0;
    h.b[2] = f1;
    return h;
}

// The escape table has no initial values, so it must be filled before anything is sent.
ZLink::ZLink(Session& session) : s_(session) { SetEscapeAll(false); }

void ZLink::SetEscapeAll(bool on) {
    escapeAll_ = on;
    std::memset(escape_, 0, sizeof escape_);
    // ZDLE itself and the flow-control characters (with and without parity)
    // must never appear plain; DLE is left plain (it only mattered to packet
    // networks), which saves close to one percent of a line.
    escape_[z::DLE] = 1;
    for (int c = 0; c < 256; ++c)
        if (z::IsFlowControl(c)) escape_[c] = 1;
    // CR, with or without parity, gets the conditional mark 2, which Escape applies only after
    // '@'.
    escape_[0x0D] = escape_[0x8D] = 2;
    if (on)
        for (int c = 0; c < 256; ++c)
            if ((c & 0x60) == 0) escape_[c] = 1;
}

// The output can be twice the input, so callers reserve for that. After '@', a CR goes out as 0x18
// 0x4D; after other bytes it stays 0x0D unless all controls are escaped.
size_t ZLink::Escape(uint8_t* out, const uint8_t* data, size_t length) {
    size_t k = 0;
    uint8_t last = last_;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = data[i];
        uint8_t e = escape_[c];
        if (e && (e == 1 || (last & 0x7F) == '@')) {
            out[k++] = z::DLE;
            out[k++] = c ^ 0x40;
        } else {
            out[k++] = c;
        }
        // The byte before escaping is kept, as the '@' rule looks at the data and not at its
        // escaped form.
        last = c;
    }
    last_ = last;
    return k;
}

void ZLink::SendHex(const ZHeader& header) {
    uint8_t raw[7];
    raw[0] = static_cast<uint8_t>(header.type);
    std::memcpy(raw + 1, header.b, 4);
    uint16_t crc = Crc16Of(raw, 5);
    raw[5] = static_cast<uint8_t>(crc >> 8);
    raw[6] = static_cast<uint8_t>(crc);
    uint8_t out[4 + 14 + 3];
    size_t k = 0;
    out[k++] = z::PAD;
    out[k++] = z::PAD;
    out[k++] = z::DLE;
    out[k++] = z::HEX;
    for (uint8_t b : raw) {
        out[k++] = HexDigits[b >> 4];
        out[k++] = HexDigits[b & 15];
    }
    out[k++] = '\r';
    out[k++] = 0x8A;
    // The XON restarts a peer that a stray XOFF has stopped; ZFIN and ZACK go without it.
    if (header.type != z::FIN && header.type != z::ACK) out[k++] = z::XON;
    s_.line.Put(out, k);
    last_ = 0;
    s_.line.Flush();
}

void ZLink::SendBinary(const ZHeader& header) {
    uint8_t raw[9];
    raw[0] = static_cast<uint8_t>(header.type);
    std::memcpy(raw + 1, header.b, 4);
    size_t n = 5;
    if (crc32) {
        // Crc32Of gives the running value, and its complement is what goes on the line, low byte
        // first; the CRC-16 goes high byte first.
        uint32_t crc = ~Crc32Of(raw, 5);
        for (int i = 0; i < 4; ++i) raw[n++] = static_cast<uint8_t>(crc >> (8 * i));
    } else {
        uint16_t crc = Crc16Of(raw, 5);
        raw[n++] = static_cast<uint8_t>(crc >> 8);
        raw[n++] = static_cast<uint8_t>(crc);
    }
    uint8_t* out = s_.line.Reserve(3 + 2 * n);
    out[0] = z::PAD;
    out[1] = z::DLE;
    out[2] = crc32 ? z::BIN32 : z::BIN;
    last_ = 0;
    s_.line.Commit(3 + Escape(out + 3, raw, n));
}

void ZLink::SendData(const uint8_t* data, size_t length, uint8_t frameEnd) {
    // Worst case: each data and check byte doubled, two bytes for the end, and one XON.
    uint8_t* out = s_.line.Reserve(2 * length + 2 + 2 * 4 + 1);
    uint8_t check[4];
    size_t checkLength;
    if (crc32) {
        uint32_t crc = ~Crc32Step(Crc32Of(data, length), frameEnd);
        for (int i = 0; i < 4; ++i) check[i] = static_cast<uint8_t>(crc >> (8 * i));
        checkLength = 4;
    } else {
        uint16_t crc = Crc16Step(Crc16Of(data, length), frameEnd);
        check[0] = static_cast<uint8_t>(crc >> 8);
        check[1] = static_cast<uint8_t>(crc);
        checkLength = 2;
    }
    size_t k = Escape(out, data, length);
    out[k++] = z::DLE;
    out[k++] = frameEnd;
    // The end's letter now precedes the check, so an '@' that closed the data must not cause a CR
    // in the check to be escaped.
    last_ = frameEnd;
    k += Escape(out + k, check, checkLength);
    if (frameEnd == z::CRCW) out[k++] = z::XON;
    s_.line.Commit(k);
}

// Returns a data byte as 0 to 255, a subpacket end as 0x100 plus its letter, or a negative result.
int ZLink::ReadEscaped(int timeoutMs) {
    for (;;) {
        int c = s_.Wait(timeoutMs);
        if (c < 0) return c;
        // Neither ZDLE nor flow control has either of these bits, so most bytes leave here after
        // one test.
        if (c & 0x60) return c;
        if (c == z::DLE) break;
        if (z::IsFlowControl(c)) continue;
        return c;
    }
    // The ZDLE just read is the first of a possible cancel run, so four more complete it.
    int cancels = 1;
    for (;;) {
        int c = s_.Wait(timeoutMs);
        if (c < 0) return c;
        if (c == z::DLE) {
            if (++cancels >= CancelRun) return Cancelled;
            continue;
        }
        switch (c) {
            case z::CRCE:
            case z::CRCG:
            case z::CRCQ:
            case z::CRCW:
                return 0x100 | c;
            case z::RUB0:
                return 0x7F;
            case z::RUB1:
                return 0xFF;
            default:
                if (z::IsFlowControl(c)) continue;
                // 0x58 decodes to 0x18. The end letters have both bits of 0x60 set, so they cannot
                // be mistaken for escapes.
                if ((c & 0x60) == 0x40) return c ^ 0x40;
                return Garbage;
        }
    }
}

int ZLink::ReadHex(int timeoutMs) {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
        int c = s_.Wait(timeoutMs);
        if (c < 0) return c;
        c &= 0x7F;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return Garbage;
        value = value << 4 | digit;
    }
    return value;
}

// Looks at the next byte without taking it, so one that does not match stays for the next read.
// Parity is ignored, which lets 0x8A pass as a line feed.
void ZLink::SkipLineEnd(uint8_t expected) {
    if (s_.line.Fill(LineEndWaitMs) && (s_.line.Data()[0] & 0x7F) == expected) s_.line.Consume(1);
}

int ZLink::ReadHeader(ZHeader& header, int timeoutMs) {
    int garbage = 0;
    int cancels = 0;
    for (;;) {
        int c = s_.Wait(timeoutMs);
        if (c < 0) return c;
        if (c == z::DLE) {
            if (++cancels >= CancelRun) return Cancelled;
        } else {
            // Only an unbroken run cancels: three CANs, an 'x' and two more count as two.
            cancels = 0;
        }
        if ((c & 0x7F) != z::PAD) {
            if (++garbage > GarbageLimit) return Garbage;
            continue;
        }
        // Takes any number of pads, so the two before a hex header and the one before a binary
        // header are handled alike.
        do c = s_.Wait(timeoutMs);
        while ((c & 0x7F) == z::PAD && c >= 0);
        if (c < 0) return c;
        if (c != z::DLE) {
            garbage += 2;
            continue;
        }
        c = s_.Wait(timeoutMs);
        if (c < 0) return c;
        c &= 0x7F;
        uint8_t raw[9];
        bool wide = c == z::BIN32;
        if (c == z::HEX) {
            for (int i = 0; i < 7; ++i) {
                int v = ReadHex(timeoutMs);
                // A character that is no hex digit means a damaged header, so it is reported like
                // a failed check.
                if (v < 0) return v == Garbage ? BadCrc : v;
                raw[i] = static_cast<uint8_t>(v);
            }
        } else if (c == z::BIN || wide) {
            // Type, four bytes, then a check of two or four.
            for (int i = 0; i < (wide ? 9 : 7); ++i) {
                int v = ReadEscaped(timeoutMs);
                if (v < 0) return v;
                if (v & 0x100) return Garbage;
                raw[i] = static_cast<uint8_t>(v);
            }
        } else {
            garbage += 3;
            continue;
        }
        bool good = wide ? ~Crc32Of(raw, 5) == Crc32At(raw + 5) : Crc16Of(raw, 5) == ((raw[5] << 8) | raw[6]);
        if (!good) return BadCrc;
        // The line end after a hex header would otherwise be taken for data.
        if (c == z::HEX) {
            SkipLineEnd('\r');
            SkipLineEnd('\n');
        }
        // The caller's header is written only once the check has passed; a failed read leaves it
        // as it was.
        header.crc32 = wide;
        header.type = raw[0];
        std::memcpy(header.b, raw + 1, 4);
        return header.type;
    }
}

int ZLink::ReadData(uint8_t* buffer, size_t max, size_t& length, bool wide, int timeoutMs) {
    size_t n = 0;
    for (;;) {
        // Plain bytes are taken straight out of the line's buffer.
        const uint8_t* p = s_.line.Data();
        size_t available = s_.line.Available();
        size_t i = 0;
        while (i < available && n < max) {
            uint8_t c = p[i];
            if (!SpecialInData[c]) {
                buffer[n++] = c;
                ++i;
            } else if (c != z::DLE) {
                ++i;  // the line's flow control, never data
            } else if (i + 1 < available && (p[i + 1] & 0x60) == 0x40) {
                buffer[n++] = p[i + 1] ^ 0x40;  // a plain escape, decoded here for speed
                i += 2;
            } else {
                break;
            }
        }
        s_.line.Consume(i);
        // A full buffer is no error yet: a subpacket of exactly max bytes still has its end to
        // come, and that starts with ZDLE.
        if (n == max && i < available && p[i] != z::DLE && !z::IsFlowControl(p[i])) return TooLong;
        int c = ReadEscaped(timeoutMs);
        if (c < 0) return c;
        if (c & 0x100) {
            uint8_t end = static_cast<uint8_t>(c);
            uint8_t check[4];
            int checkLength = wide ? 4 : 2;
            for (int k = 0; k < checkLength; ++k) {
                int v = ReadEscaped(timeoutMs);
                if (v < 0) return v;
                if (v & 0x100) return Garbage;
                check[k] = static_cast<uint8_t>(v);
            }
            // The check covers the data and the end that follows it.
            bool good = wide ? ~Crc32Step(Crc32Of(buffer, n), end) == Crc32At(check)
                             : Crc16Step(Crc16Of(buffer, n), end) == ((check[0] << 8) | check[1]);
            if (!good) return BadCrc;
            length = n;
            return end;
        }
        // An escaped byte beyond max shows up only after decoding, so the limit is tested again
        // before the store.
        if (n == max) return TooLong;
        buffer[n++] = static_cast<uint8_t>(c);
    }
}

int ZLink::StatusOf(int result) {
    switch (result) {
        case Timeout:
            return XferStatusTimeout;
        case BadCrc:
            return XferStatusCrcError;
        case TooLong:
            return XferStatusSubpacketTooLong;
        default:
            return XferStatusGarbage;
    }
}

// A closed line is handled like a cancel from the peer. Other failures are reported first and end
// the transfer only when the session finds there have been too many.
int ZLink::Recover(int result) {
    switch (result) {
        case Cancelled:
        case Closed:
            return s_.RemoteAbort();
        case Aborted:
            return s_.UserAbort();
        default:
            s_.Error(StatusOf(result));
            if (!s_.TooManyErrors()) return 0;
            return s_.GiveUp();
    }
}

}  // namespace giomt
