// The byte parser under every emulation: the DEC/ECMA-48 state machine of
// the VT500 series, as terminal authors document it, in one table. It keeps
// no screen state; it turns the host's bytes into events for a handler:
//
//   Print(text, length)        a run of printable bytes, 0x20-0xFF (code page
//                              437 has a character for every one of them, DEL
//                              included, so there are no 8-bit controls)
//   Execute(control)           a C0 control other than ESC, CAN and SUB end a
//                              sequence and are executed as well
//   EscDispatch(sequence)      ESC, intermediates 0x20-0x2F, final 0x30-0x7E
//   CsiDispatch(sequence)      ESC [, parameters 0x30-0x3F, intermediates
//                              0x20-0x2F, final 0x40-0x7E
//   StringBegin(kind, sequence), StringData(text, length), StringEnd()
//                              a control string: OSC (ESC ]), DCS (ESC P,
//                              with parameters, intermediates and final like
//                              a control sequence), SOS (ESC X), PM (ESC ^),
//                              APC (ESC _)
//
// The states: ground, escape, escape intermediate, CSI entry, parameter,
// intermediate and ignore, DCS entry, parameter, intermediate, passthrough
// and ignore, OSC string, SOS/PM/APC string. From any of them CAN and SUB
// cancel what was being collected and go back to ground, and ESC starts a
// new escape sequence (so ESC \, the string terminator ST, ends a string
// and is then dispatched as an escape sequence of its own). C0 controls
// inside an escape or control sequence are executed and the sequence goes
// on; inside a DCS header they are ignored. Bytes 0x7F-0xFF inside a
// sequence are ignored. Beyond the VT500: BEL ends every control string,
// not only OSC, and 0x9C is no string terminator (it is a character here).
//
// Bounds: a sequence keeps at most MaxParameterBytes parameter bytes and
// MaxIntermediates intermediates. A control sequence or DCS that has more
// goes to its ignore state, the explicit overflow state, and ends there
// without a dispatch; an escape sequence with too many intermediates ends
// at its final without one. Numbers saturate at NumberLimit. Control
// strings have no length limit: their text reaches the handler in runs, as
// it arrives, and is never kept here.
//
// The parser carries its state from one Feed() to the next, so every event
// comes out the same however the stream was cut into pieces (a print run or
// a string's text may come in more pieces).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ecma48 {

enum class StringKind : std::uint8_t { Osc, Dcs, Sos, Pm, Apc };

// The escape sequence, control sequence or DCS header being collected, as
// the dispatch sees it. Parameters are kept two ways: the bytes as they
// came, and as numbers: fields separated by ';', each of one or more
// elements separated by ':' (sub-parameters), an empty element Missing.
class Sequence {
public:
    static constexpr std::size_t MaxParameterBytes = 36;
    static constexpr std::size_t MaxIntermediates = 2;
    static constexpr int Missing = -1;
    static constexpr int NumberLimit = 999999;

    struct Field {
        const int* elements;  // the parameter, then its sub-parameters
        unsigned count;       // at least 1
    };

    unsigned char Final() const { return final_; }
    // The private marker ('<', '=', '>' or '?') that opened the parameters, or 0.
    unsigned char Marker() const { return marker_; }
    std::string_view Intermediates() const {
        return {reinterpret_cast<const char*>(intermediates_), intermediateCount_};
    }
    // The parameter bytes, the marker included, zero-terminated.
    const unsigned char* Text() const { return text_; }
    std::size_t TextLength() const { return textLength_; }

    // The fields; none when there are no parameter bytes besides the marker.
    unsigned FieldCount() const { return textLength_ > (marker_ ? 1u : 0u) ? fieldCount_ : 0; }
    Field FieldAt(unsigned field) const {
        const unsigned begin = fieldStart_[field];
        const unsigned end = field + 1 < fieldCount_ ? fieldStart_[field + 1] : elementCount_;
        return {values_ + begin, end - begin};
    }
    // The first element of a field; `fallback` when it is missing or absent.
    int Number(unsigned field, int fallback) const {
        if (field >= FieldCount()) return fallback;
        const int value = values_[fieldStart_[field]];
        return value == Missing ? fallback : value;
    }

private:
    friend class Parser;
    static constexpr std::size_t MaxElements = MaxParameterBytes + 1;  // one more than separators

    void Clear();
    // False when the byte does not fit: the sequence has overflowed.
    // The text is zero-terminated by Finish(), before a dispatch.
    bool AddText(unsigned char c);
    bool AddMarker(unsigned char c);
    bool AddParameterByte(unsigned char c);
    bool AddIntermediate(unsigned char c);
    void Finish(unsigned char final) {
        final_ = final;
        text_[textLength_] = 0;
    }

    unsigned char final_ = 0;
    unsigned char marker_ = 0;
    unsigned char intermediates_[MaxIntermediates] = {};
    std::uint8_t intermediateCount_ = 0;
    unsigned char text_[MaxParameterBytes + 1] = {};
    std::uint8_t textLength_ = 0;
    int values_[MaxElements] = {Missing};
    std::uint8_t fieldStart_[MaxElements] = {};
    std::uint8_t elementCount_ = 1;
    std::uint8_t fieldCount_ = 1;
    bool overflowed_ = false;
};

class Parser {
public:
    enum class State : std::uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        OscString,
        SosPmApcString,
        Count
    };

    // Feeds bytes; the handler's events come out in stream order. A handler
    // may call Reset() from an event: the next byte is then read in ground.
    template <class Handler>
    void Feed(const unsigned char* data, std::size_t length, Handler& handler);

    // Back to ground, dropping what was being collected (an open string ends
    // without StringEnd).
    void Reset() { state_ = State::Ground; }
    State CurrentState() const { return state_; }

    // What a byte does in a state, packed as action << 4 | next state.
    enum class Action : std::uint8_t {
        None,
        Print,
        Execute,
        Clear,
        Collect,
        Param,
        Marker,
        EscDispatch,
        CsiDispatch,
        Hook,
        Put,
        StringStart,
    };
    using Table = std::array<std::array<std::uint8_t, 256>, static_cast<std::size_t>(State::Count)>;

private:
    static bool IsString(State s) {
        return s == State::OscString || s == State::SosPmApcString || s == State::DcsPassthrough;
    }
    // The first byte at or after p that is below 0x20, or end.
    static const unsigned char* PrintableEnd(const unsigned char* p, const unsigned char* end);

    template <class Handler>
    void Step(unsigned char c, Handler& handler);
    template <class Handler>
    bool ReadParameters(const unsigned char*& p, const unsigned char* end, Handler& handler);

    State state_ = State::Ground;
    Sequence sequence_;
};

// The state diagram as the table the walk reads.
extern const Parser::Table kTransitions;

// ---- the collector ------------------------------------------------------------

inline void Sequence::Clear() {
    final_ = 0;
    marker_ = 0;
    intermediateCount_ = 0;
    textLength_ = 0;
    text_[0] = 0;
    values_[0] = Missing;
    fieldStart_[0] = 0;
    elementCount_ = 1;
    fieldCount_ = 1;
    overflowed_ = false;
}

inline bool Sequence::AddIntermediate(unsigned char c) {
    if (intermediateCount_ == MaxIntermediates) {
        overflowed_ = true;
        return false;
    }
    intermediates_[intermediateCount_++] = c;
    return true;
}

inline bool Sequence::AddText(unsigned char c) {
    if (textLength_ == MaxParameterBytes) {
        overflowed_ = true;
        return false;
    }
    text_[textLength_++] = c;
    return true;
}

inline bool Sequence::AddMarker(unsigned char c) {
    marker_ = c;
    return AddText(c);
}

inline bool Sequence::AddParameterByte(unsigned char c) {
    if (!AddText(c)) return false;
    if (c <= '9') {
        int& value = values_[elementCount_ - 1];
        const int next = (value == Missing ? 0 : value * 10) + (c - '0');
        value = next < NumberLimit ? next : NumberLimit;
    } else {
        // ':' or ';': the byte bound keeps the elements within their array.
        values_[elementCount_++] = Missing;
        if (c == ';') fieldStart_[fieldCount_++] = static_cast<std::uint8_t>(elementCount_ - 1);
    }
    return true;
}

// ---- the walk ---------------------------------------------------------------

inline const unsigned char* Parser::PrintableEnd(const unsigned char* p, const unsigned char* end) {
    // Eight bytes at a time: a byte is below 0x20 when its top three bits
    // are clear; the sum below sets a byte's top bit exactly when any of its
    // other bits is set, without a carry into the next byte.
    constexpr std::uint64_t tops = 0xE0E0E0E0E0E0E0E0ULL, lows = 0x7F7F7F7F7F7F7F7FULL,
                            highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t top = word & tops;
        const std::uint64_t controls = ~(((top & lows) + lows) | top) & highs;
        if (controls != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + (std::countr_zero(controls) >> 3);
            else
                return p + (std::countl_zero(controls) >> 3);
        }
        p += 8;
    }
    while (p < end && *p >= 0x20) ++p;
    return p;
}

template <class Handler>
void Parser::Feed(const unsigned char* data, std::size_t length, Handler& handler) {
    const unsigned char* p = data;
    const unsigned char* const end = data + length;
    while (p < end) {
        switch (state_) {
            case State::Ground: {
                const unsigned char* run = p;
                p = PrintableEnd(p, end);
                if (p != run) handler.Print(run, static_cast<std::size_t>(p - run));
                if (p == end) return;
                // ESC [ at once, as the table would take it.
                if (*p == 0x1B && end - p >= 2 && p[1] == '[') {
                    sequence_.Clear();
                    state_ = State::CsiEntry;
                    p += 2;
                    continue;
                }
                break;
            }
            case State::CsiEntry:
            case State::CsiParam:
                if (ReadParameters(p, end, handler)) continue;
                break;
            case State::DcsPassthrough:
            case State::OscString:
            case State::SosPmApcString: {
                // The string's text in one run, up to the byte that does more.
                const auto& row = kTransitions[static_cast<std::size_t>(state_)];
                const std::uint8_t put = static_cast<std::uint8_t>(static_cast<unsigned>(Action::Put) << 4 |
                                                                   static_cast<unsigned>(state_));
                const unsigned char* run = p;
                while (p < end && row[*p] == put) ++p;
                if (p != run) handler.StringData(run, static_cast<std::size_t>(p - run));
                if (p == end) return;
                break;
            }
            default:
                break;
        }
        Step(*p++, handler);
    }
}

// The parameters and final byte of a control sequence, the common case,
// without the table; false at the first byte that needs it.
template <class Handler>
bool Parser::ReadParameters(const unsigned char*& p, const unsigned char* end, Handler& handler) {
    const unsigned char* const start = p;
    bool table = false;
    while (p < end) {
        const unsigned char c = *p;
        if (c >= '0' && c <= ';') {
            ++p;
            if (!sequence_.AddParameterByte(c)) {
                state_ = State::CsiIgnore;
                return true;
            }
        } else if (c >= 0x40 && c <= 0x7E) {
            ++p;
            state_ = State::Ground;
            sequence_.Finish(c);
            handler.CsiDispatch(sequence_);
            return true;
        } else {
            table = true;
            break;
        }
    }
    if (p != start) state_ = State::CsiParam;
    return !table;
}

template <class Handler>
void Parser::Step(unsigned char c, Handler& handler) {
    const std::uint8_t entry = kTransitions[static_cast<std::size_t>(state_)][c];
    const State next = static_cast<State>(entry & 0x0F);
    const State previous = state_;
    state_ = next;
    if (next != previous && IsString(previous)) handler.StringEnd();
    const Action action = static_cast<Action>(entry >> 4);
    switch (action) {
        case Action::None:
            break;
        case Action::Print:
            handler.Print(&c, 1);
            break;
        case Action::Execute:
            handler.Execute(c);
            break;
        case Action::Clear:
            sequence_.Clear();
            break;
        case Action::Collect:
            // An escape sequence has no ignore state: its overflow is kept in
            // the sequence and stops its dispatch.
            if (!sequence_.AddIntermediate(c) && next != State::EscapeIntermediate)
                state_ = next == State::CsiIntermediate ? State::CsiIgnore : State::DcsIgnore;
            break;
        case Action::Marker:
        case Action::Param:
            if (!(action == Action::Marker ? sequence_.AddMarker(c) : sequence_.AddParameterByte(c)))
                state_ = next == State::CsiParam ? State::CsiIgnore : State::DcsIgnore;
            break;
        case Action::EscDispatch:
            if (!sequence_.overflowed_) {
                sequence_.Finish(c);
                handler.EscDispatch(sequence_);
            }
            break;
        case Action::CsiDispatch:
            sequence_.Finish(c);
            handler.CsiDispatch(sequence_);
            break;
        case Action::Hook:
            sequence_.Finish(c);
            handler.StringBegin(StringKind::Dcs, sequence_);
            break;
        case Action::Put:
            handler.StringData(&c, 1);
            break;
        case Action::StringStart:
            handler.StringBegin(c == ']'   ? StringKind::Osc
                                : c == 'X' ? StringKind::Sos
                                : c == '^' ? StringKind::Pm
                                           : StringKind::Apc,
                                sequence_);
            break;
    }
}

}  // namespace ecma48
