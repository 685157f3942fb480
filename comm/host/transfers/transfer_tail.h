// What the line brings after an aborted transfer. The sender may still be
// sending its last data, and whatever started it on the far end (a board's
// shell) writes on right after it in the same stream: `sz big; echo done`
// shows "done" and a prompt once sz has given up, often in the same read as
// sz's last subpacket. The tail is told apart from what follows it:
//
// - after Zmodem the stream is read as Zmodem's units: data subpackets up to
//   their frame end and check (a subpacket whose start was seen tells a
//   16-bit check from a 32-bit one; before that a check counts as 32-bit),
//   binary and hex headers, a cancel sequence. These are dropped. The bytes after the last unit's end are
//   held: once the line has been quiet for QuietTime (Patience while what
//   is held shows no text yet), or more have come than
//   any subpacket holds without its end, they are the session's again,
//   and the tail is over. A sender whose last write was lost ends in the
//   middle of a subpacket: after its last ZDLE escape, the bytes up to the
//   last one that is no text go with it; a few bytes of data that look like
//   text may show, rather than lose what followed.
// - after another protocol, whose blocks carry no such marks, everything is
//   dropped until the line has been quiet for QuietTime.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// A protocol's display name names Zmodem ("ZModem Receive", "ZedZap Send",
// "m2z-Zmodem Receive").
bool IsZmodemProtocol(std::string_view protocol);

class TransferTail {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds QuietTime{300};
    static constexpr std::chrono::milliseconds Patience{2000};
    // Zmodem's subpackets hold at most 8 KiB, each byte escaped at worst.
    static constexpr std::size_t MostHeld = 2 * 8192 + 64;

    TransferTail(bool zmodem, Clock::time_point now) : zmodem_(zmodem), lastByte_(now) {}

    // Bytes from the line; returns those that are the session's again.
    std::string Take(std::string_view data, Clock::time_point now);
    bool Over() const { return over_; }
    // When the tail is over if nothing more comes: soon after text, later
    // while a Zmodem unit may still be under way (a sender held up on a
    // loaded machine sends the rest of its subpacket before it stops).
    Clock::time_point QuietEnd() const { return lastByte_ + (EndsInText() ? QuietTime : Patience); }
    // The line has been quiet: the held bytes, and the tail is over.
    std::string End();

private:
    enum class State { Data, Escape, Check, Header, HexHeader, Cancel };
    bool EndsInText() const;
    void Feed(char byte);
    void UnitEnded() { held_.clear(); }
    void DataByte(char decoded);
    void CheckByte(char decoded);

    bool zmodem_;
    bool over_ = false;
    Clock::time_point lastByte_;
    State state_ = State::Data;
    bool escaped_ = false;         // in a check or a binary header: a ZDLE came
    std::string held_;             // raw bytes since the last unit's end
    std::string unit_;             // the subpacket's data as decoded, while it can still be checked
    bool unitWhole_ = false;       // its start was seen
    char frameEnd_ = 0;            // ZCRCE, ZCRCG, ZCRCQ or ZCRCW
    std::string check_;            // the check's bytes as decoded
    std::size_t afterTwo_ = 0;     // where in held_ the check's second byte ends
    std::size_t checkLength_ = 0;  // 2 or 4 once known, 0 before
    std::size_t headerLeft_ = 0;   // decoded bytes of a binary header still to come
    int hexLeft_ = 0;              // hex digits of a hex header still to come, then its line end
    bool skipXon_ = false;         // a hex header's line end may be followed by XON
};

}  // namespace host
