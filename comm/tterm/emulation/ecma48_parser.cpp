// The parser's transition table, built from the state diagram when the
// program is compiled.
#include "tterm/emulation/ecma48_parser.h"

namespace ecma48 {

namespace {

using State = Parser::State;
using Action = Parser::Action;

// Fills the table in layers: a later Range() overwrites what an earlier one wrote, so the order of
// calls matters, with exceptions after the wider range they cut into.
class TableBuilder {
public:
    constexpr TableBuilder() {
        for (unsigned s = 0; s < static_cast<unsigned>(State::Count); ++s) {
            const State state = static_cast<State>(s);
            Range(state, 0x00, 0xFF, Action::None, state);  // ignored, unless said otherwise
        }
        Ground();
        Escape();
        ControlSequence();
        DeviceControlString();
        Strings();
        // From anywhere: CAN and SUB cancel, ESC starts afresh.
        for (unsigned s = 0; s < static_cast<unsigned>(State::Count); ++s) {
            const State state = static_cast<State>(s);
            // These three must come last: the ranges before them also cover 0x18, 0x1A and 0x1B,
            // and DCS passthrough would otherwise take ESC as text, so that ST could not end it.
            Range(state, 0x18, 0x18, Action::Execute, State::Ground);
            Range(state, 0x1A, 0x1A, Action::Execute, State::Ground);
            Range(state, 0x1B, 0x1B, Action::Clear, State::Escape);
        }
    }
    constexpr const Parser::Table& Table() const { return table_; }

private:
    constexpr void Range(State state, unsigned from, unsigned to, Action action, State next) {
        // An entry has four bits each for action and next state, so neither enum may outgrow 16
        // values; Clear (3) to Escape (1) packs as 0x31. The counter is wider than a byte, so the
        // loop can end after 0xFF.
        for (unsigned c = from; c <= to; ++c)
            table_[static_cast<std::size_t>(state)][c] =
                static_cast<std::uint8_t>(static_cast<unsigned>(action) << 4 | static_cast<unsigned>(next));
    }
    // C0 controls executed in place, for the states that do so.
    constexpr void ExecuteControls(State state) { Range(state, 0x00, 0x1F, Action::Execute, state); }

    constexpr void Ground() {
        ExecuteControls(State::Ground);
        // Feed() hands over such runs itself, so in ground Step() meets only controls.
        Range(State::Ground, 0x20, 0xFF, Action::Print, State::Ground);
    }

    constexpr void Escape() {
        ExecuteControls(State::Escape);
        Range(State::Escape, 0x20, 0x2F, Action::Collect, State::EscapeIntermediate);
        Range(State::Escape, 0x30, 0x7E, Action::EscDispatch, State::Ground);
        // The introducers lie inside 0x30-0x7E, so they must follow the EscDispatch range. The ESC
        // before them has already cleared the sequence.
        Range(State::Escape, '[', '[', Action::None, State::CsiEntry);
        Range(State::Escape, 'P', 'P', Action::None, State::DcsEntry);
        Range(State::Escape, ']', ']', Action::StringStart, State::OscString);
        // One state serves all three kinds; Step() tells them apart by the introducing byte.
        for (unsigned char c : {'X', '^', '_'}) Range(State::Escape, c, c, Action::StringStart, State::SosPmApcString);

        ExecuteControls(State::EscapeIntermediate);
        Range(State::EscapeIntermediate, 0x20, 0x2F, Action::Collect, State::EscapeIntermediate);
        // After an intermediate, '[' is an ordinary final: ESC ( [ is dispatched and opens no
        // control sequence.
        Range(State::EscapeIntermediate, 0x30, 0x7E, Action::EscDispatch, State::Ground);
    }

    // Parameters: digits, ':' between sub-parameters and ';' between
    // parameters; a private marker only as the first byte.
    constexpr void Header(State entry, State param, State intermediate, State ignore, Action finalAction, State finalState) {
        Range(entry, 0x20, 0x2F, Action::Collect, intermediate);
        Range(entry, 0x30, 0x3B, Action::Param, param);
        Range(entry, 0x3C, 0x3F, Action::Marker, param);
        Range(entry, 0x40, 0x7E, finalAction, finalState);

        Range(param, 0x20, 0x2F, Action::Collect, intermediate);
        Range(param, 0x30, 0x3B, Action::Param, param);
        // A late marker spoils the sequence: ESC [ 1 ? h turns to ignore at '?' and ends at h
        // without a dispatch.
        Range(param, 0x3C, 0x3F, Action::None, ignore);
        Range(param, 0x40, 0x7E, finalAction, finalState);

        Range(intermediate, 0x20, 0x2F, Action::Collect, intermediate);
        Range(intermediate, 0x30, 0x3F, Action::None, ignore);
        Range(intermediate, 0x40, 0x7E, finalAction, finalState);
    }

    constexpr void ControlSequence() {
        for (State s : {State::CsiEntry, State::CsiParam, State::CsiIntermediate, State::CsiIgnore})
            ExecuteControls(s);
        Header(State::CsiEntry, State::CsiParam, State::CsiIntermediate, State::CsiIgnore, Action::CsiDispatch,
               State::Ground);
        // Only a final byte leads out; further parameters and intermediates keep the default entry
        // and are swallowed.
        Range(State::CsiIgnore, 0x40, 0x7E, Action::None, State::Ground);
    }

    constexpr void DeviceControlString() {
        Header(State::DcsEntry, State::DcsParam, State::DcsIntermediate, State::DcsIgnore, Action::Hook,
               State::DcsPassthrough);
        Range(State::DcsPassthrough, 0x00, 0xFF, Action::Put, State::DcsPassthrough);
        // Cut out of the Put range above, so it must follow it. Step() sends StringEnd() on
        // leaving passthrough, but not on leaving DcsIgnore, where no StringBegin() was sent.
        Range(State::DcsPassthrough, 0x07, 0x07, Action::None, State::Ground);
        Range(State::DcsIgnore, 0x07, 0x07, Action::None, State::Ground);
    }

    constexpr void Strings() {
        for (State s : {State::OscString, State::SosPmApcString}) {
            // Unlike in DCS passthrough, controls below 0x20 are not text here: a line feed inside
            // an OSC is dropped.
            Range(s, 0x20, 0xFF, Action::Put, s);
            Range(s, 0x07, 0x07, Action::None, State::Ground);
        }
    }

    Parser::Table table_{};
};

}  // namespace

// Being constant-initialized, the table is ready before any dynamic initializer runs.
constinit const Parser::Table kTransitions = TableBuilder().Table();

}  // namespace ecma48
