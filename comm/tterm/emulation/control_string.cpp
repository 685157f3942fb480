/*
 * Collects one control string at a time: the caller maps the byte after ESC to a kind, begins with
 * it, then feeds bytes until a step other than Continue.
 */
#include "tterm/emulation/control_string.h"

ControlString::Kind ControlString::Introduced(unsigned char c) {
    switch (c) {
        case ']':
            return Kind::Osc;
        case 'P':
            return Kind::Dcs;
        case '_':
            return Kind::Apc;
        case '^':
            return Kind::Pm;
        case 'X':
            return Kind::Sos;
        default:
            return Kind::None;
    }
}

void ControlString::Begin(Kind kind) {
    kind_ = kind;
    length_ = 0;
    overflow_ = false;
}

ControlString::Step ControlString::Feed(unsigned char c) {
    switch (c) {
        case 7:   // BEL
        case 24:  // CAN
        case 26:  // SUB
            End();
            return Step::Ended;
        case 27:
            End();
            return Step::EndedByEscape;
        default:
            break;
    }
    // Byte 256 still fits; byte 257 sets the flag and is dropped.
    if (length_ < Capacity)
        text_[length_++] = static_cast<char>(c);
    else
        overflow_ = true;
    return Step::Continue;
}

void ControlString::End() {
    // Saved before kind_ is cleared, so LastKind() still answers once Active() is false.
    lastKind_ = kind_;
    kind_ = Kind::None;
}
