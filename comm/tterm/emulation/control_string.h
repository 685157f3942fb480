// A control string that the host sends and no emulation here shows: OSC
// (ESC ], window titles, colours, the clipboard), DCS (ESC P, device
// requests), APC (ESC _), PM (ESC ^) and SOS (ESC X). Both engines take one
// whole, from its introducer to its end, so none of it reaches the screen,
// however the stream was cut into reads.
//
// The end: BEL, or ST (ESC \). An ESC ends the string and starts a new escape
// sequence, whose "\" the engines then consume; CAN and SUB cancel it. Other
// control characters belong to the string. 0x9C is not ST here: bytes from
// 0x80 up are code page 437 characters, and a UTF-8 title holds such bytes.
//
// Bounds: at most Capacity bytes are kept; a longer string is still consumed
// to its end, but marked as overflowed and its text dropped.
#pragma once

#include <cstddef>
#include <string_view>

class ControlString {
public:
    static constexpr std::size_t Capacity = 256;

    enum class Kind { None, Osc, Dcs, Apc, Pm, Sos };
    enum class Step {
        Continue,       // the byte belongs to the string
        Ended,          // the byte (BEL, CAN, SUB) ended it
        EndedByEscape,  // an ESC ended it: the caller starts an escape sequence
    };

    // The kind that the character after ESC introduces, None for any other.
    static Kind Introduced(unsigned char c);

    void Begin(Kind kind);
    Step Feed(unsigned char c);

    bool Active() const { return kind_ != Kind::None; }
    // The last string, once it has ended (empty when it overflowed).
    Kind LastKind() const { return lastKind_; }
    std::string_view Text() const {
        return overflow_ ? std::string_view() : std::string_view(text_, length_);
    }
    bool Overflowed() const { return overflow_; }

private:
    void End();

    Kind kind_ = Kind::None;
    Kind lastKind_ = Kind::None;
    char text_[Capacity];
    std::size_t length_ = 0;
    bool overflow_ = false;
};
