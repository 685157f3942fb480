#include "host/transfers/transfer_tail.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "corelib/crc.h"

namespace host {

namespace {

constexpr char Zdle = 0x18;  // Zmodem's escape, also CAN
constexpr char Xon = 0x11;
constexpr std::size_t LongestData = 8192;

char Unescaped(char byte) {
    if (byte == 'l') return 0x7f;
    if (byte == 'm') return static_cast<char>(0xff);
    return (byte & 0x60) == 0x40 ? static_cast<char>(byte ^ 0x40) : byte;
}

bool IsFrameEnd(char byte) { return byte >= 'h' && byte <= 'k'; }

// The length of the UTF-8 character at `at`, 0 when none starts there.
std::size_t Utf8Length(std::string_view bytes, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = lead >= 0xf0 && lead < 0xf5   ? 4
                         : lead >= 0xe0                ? 3
                         : lead >= 0xc2 && lead < 0xe0 ? 2
                                                       : 0;
    if (length == 0 || at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(bytes[at + i]) & 0xc0) != 0x80) return 0;
    return length;
}

// What a shell or a board writes: printable ASCII, UTF-8, the controls of a
// terminal's text (line ends, tab, backspace, bell, escape sequences).
bool IsTextControl(char byte) {
    return byte == '\r' || byte == '\n' || byte == '\t' || byte == '\b' || byte == '\a' || byte == '\x1b';
}

// A sender whose last write was cut off (lrzsz's sz leaves its output
// buffer unwritten when it gives up) ends in the middle of a subpacket,
// which then runs into what followed it. The subpacket's data has ZDLE
// escapes every few dozen bytes; after the last one, up to the last byte
// that no text holds within a subpacket's stretch without an escape, the
// bytes are taken for the subpacket's too.
std::string AfterCutSubpacket(const std::string& held) {
    constexpr std::size_t StretchWithoutEscape = 128;
    const std::size_t zdle = held.rfind(Zdle);
    if (zdle == std::string::npos) return held;
    std::size_t start = std::min(zdle + 2, held.size());
    const std::size_t end = std::min(held.size(), start + StretchWithoutEscape);
    for (std::size_t at = start; at < end;) {
        const unsigned char byte = static_cast<unsigned char>(held[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            ++at;
        } else if (IsTextControl(held[at])) {
            ++at;
        } else if (std::size_t length = byte >= 0x80 ? Utf8Length(held, at) : 0) {
            at += length;
        } else {
            start = ++at;
        }
    }
    return held.substr(start);
}

bool Crc32Matches(const std::string& data, char frameEnd, const std::string& check) {
    crc32 crc;
    crc.Update(data.data(), data.size());
    crc.Update(&frameEnd, 1);
    unsigned sent = 0;
    for (std::size_t i = 4; i-- > 0;) sent = (sent << 8) | static_cast<unsigned char>(check[i]);
    return ~crc.value == sent;
}

}  // namespace

bool IsZmodemProtocol(std::string_view protocol) {
    std::string lower(protocol);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("zmodem") != std::string::npos || lower.find("zedzap") != std::string::npos;
}

std::string TransferTail::Take(std::string_view data, Clock::time_point now) {
    if (over_) return std::string(data);
    if (!data.empty()) lastByte_ = now;
    if (!zmodem_) return {};
    for (std::size_t i = 0; i < data.size(); ++i) {
        Feed(data[i]);
        if (held_.size() > MostHeld) {
            // No Zmodem unit is this long: the sender has stopped.
            over_ = true;
            std::string session = std::exchange(held_, {});
            session.append(data.substr(i + 1));
            return session;
        }
    }
    return {};
}

// Data bytes look like text often enough (a third of them do) that a few of
// them after a cut are no sign that the sender has stopped; a held-up sender
// on a loaded machine may still send the rest of its subpacket. Eight in a
// row come by chance about once in 6500 cuts.
constexpr std::size_t TextEvidence = 8;

bool TransferTail::EndsInText() const {
    return !zmodem_ || (state_ == State::Data && AfterCutSubpacket(held_).size() >= TextEvidence);
}

std::string TransferTail::End() {
    over_ = true;
    std::string held = std::exchange(held_, {});
    if (!zmodem_) return {};
    switch (state_) {
        case State::Data:
            return AfterCutSubpacket(held);
        // Two bytes of a check that cannot be told, and no more: a 16-bit one.
        case State::Check:
            return checkLength_ == 0 && check_.size() >= 2 ? held.substr(afterTwo_) : std::string();
        default:
            return {};  // a cancel sequence, or a header cut short
    }
}

void TransferTail::Feed(char byte) {
    held_ += byte;
    switch (state_) {
        case State::Data:
            if (std::exchange(skipXon_, false) && byte == Xon) {
                UnitEnded();
                return;
            }
            if (byte == Zdle)
                state_ = State::Escape;
            else
                DataByte(byte);
            return;
        case State::Escape:
            state_ = State::Data;
            escaped_ = false;
            if (IsFrameEnd(byte)) {
                frameEnd_ = byte;
                check_.clear();
                state_ = State::Check;
            } else if (byte == 'A' || byte == 'C') {
                // A binary header: type, four bytes, its check.
                checkLength_ = byte == 'A' ? 2 : 4;
                headerLeft_ = 5 + checkLength_;
                state_ = State::Header;
            } else if (byte == 'B') {
                hexLeft_ = 14;
                state_ = State::HexHeader;
            } else if (byte == Zdle) {
                state_ = State::Cancel;
            } else {
                DataByte(Unescaped(byte));
            }
            return;
        case State::Check:
        case State::Header:
            if (!escaped_ && byte == Zdle) {
                escaped_ = true;
                return;
            }
            byte = std::exchange(escaped_, false) ? Unescaped(byte) : byte;
            if (state_ == State::Check) {
                CheckByte(byte);
            } else if (--headerLeft_ == 0) {
                UnitEnded();
                unit_.clear();
                unitWhole_ = true;
                state_ = State::Data;
            }
            return;
        case State::HexHeader:
            if (hexLeft_ > 0) {
                --hexLeft_;
                return;
            }
            if (hexLeft_ == 0 && (byte == '\r' || byte == '\x8d')) {
                hexLeft_ = -1;
                return;
            }
            state_ = State::Data;
            if (byte == '\n' || byte == '\x8a') {
                UnitEnded();
                skipXon_ = true;
                return;
            }
            break;  // not a hex header after all: the byte starts what follows
        case State::Cancel:
            if (byte == Zdle || byte == '\b') return;
            state_ = State::Data;
            break;  // the byte after the cancel sequence starts what follows
    }
    held_.pop_back();
    UnitEnded();
    unit_.clear();
    unitWhole_ = false;
    Feed(byte);
}

void TransferTail::DataByte(char decoded) {
    if (unit_.size() < LongestData)
        unit_ += decoded;
    else
        unitWhole_ = false;
}

void TransferTail::CheckByte(char decoded) {
    check_ += decoded;
    if (check_.size() == 2) afterTwo_ = held_.size();
    if (check_.size() < (checkLength_ ? checkLength_ : 4)) return;
    // A whole subpacket tells: a 32-bit check matches, else it had 16 bits.
    if (checkLength_ == 0 && unitWhole_) checkLength_ = Crc32Matches(unit_, frameEnd_, check_) ? 4 : 2;
    // The check of a subpacket whose start was not seen cannot be told: it
    // counts as the 32-bit one that every receiver here asks for (lrzsz's
    // sz sends it when asked).
    std::string rest = checkLength_ == 2 ? held_.substr(afterTwo_) : std::string();
    UnitEnded();
    unit_.clear();
    unitWhole_ = true;
    state_ = State::Data;
    for (char c : rest) Feed(c);
}

}  // namespace host
