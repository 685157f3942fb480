#include "host/transfers/transfer_tail.h"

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

std::string TransferTail::End() {
    over_ = true;
    std::string held = std::exchange(held_, {});
    if (!zmodem_) return {};
    switch (state_) {
        case State::Data: return held;
        // Two bytes of a check that cannot be told, and no more: a 16-bit one.
        case State::Check: return checkLength_ == 0 && check_.size() >= 2 ? held.substr(afterTwo_) : std::string();
        default: return {};  // a cancel sequence, or a header cut short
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
            if (byte == Zdle) state_ = State::Escape;
            else DataByte(byte);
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
    if (unit_.size() < LongestData) unit_ += decoded;
    else unitWhole_ = false;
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
