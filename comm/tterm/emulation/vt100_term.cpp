#include "tterm/emulation/vt100_term.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keys/keyrun.h"

VT100Term::VT100Term(int mode, ScreenSize& visible, ScreenSize& total)
    : Terminal(visible, total, 0), VT100Core(mode, visible, total) {
    SetKeyMode("DECKPAM", 0);
    GetInfoFromVT100INI();
    SetAnsubEmulationMode(0);
    ClearAll();
}

VT100Term::~VT100Term() { StopWriteThread(); }

const char* VT100Term::GetTermName() { return "vt100"; }

void VT100Term::GetInfoFromVT100INI() { ReadSettingsFile("vt100.ini", highByteMap); }

void VT100Term::SetKeyMode(const char* name, int value) {
    if (keyObject) keyObject->SetModeValue(name, static_cast<short>(value));
}

void VT100Term::ModeChanged(int mode, int value) {
    switch (mode) {
        case DECCKM:
            SetKeyMode("DECCKM", value);
            break;
        case DECANM:
            SetKeyMode("DECANM", value);
            break;
        case LNM:
            SetKeyMode("LNM", value);
            break;
        default:
            break;
    }
}

void VT100Term::Report(const char* text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    ReportToHost(buffer);
}

void VT100Term::Follow(int& line, int& column) const {
    line = RelativeLine();
    column = CursorColumn();
}

bool VT100Term::ParamsAre(const char* text) const {
    return std::strcmp(reinterpret_cast<const char*>(sequence.params), text) == 0;
}

void VT100Term::CompleteSequence(EscapeClass kind, unsigned char final) {
    int line = RelativeLine();
    int column = CursorColumn();
    if (modes_[DECANM]) {
        switch (kind) {
            case EscapeClass::Control:
                ControlSequence(final, line, column);
                break;
            case EscapeClass::Single:
                SingleEscape(final, line, column);
                break;
            case EscapeClass::CursorKey:
                CursorKey(final, line, column);
                break;
            case EscapeClass::G0:
            case EscapeClass::G1: {
                static constexpr char designators[] = "AB012";  // sets 1 to 5
                const char* at = std::strchr(designators, final);
                if (at && final)
                    charSets_[kind == EscapeClass::G0 ? 0 : 1] = static_cast<int>(at - designators) + 1;
                break;
            }
            case EscapeClass::Line:
                if (final == '8') {
                    CancelWrap();
                    EScreen();
                }
                break;
            default:
                break;
        }
    } else if (kind == EscapeClass::Single) {
        // VT52 mode knows only the way back and the keypad modes.
        if (final == '<')
            SetMode(DECANM);
        else if (final == '=' || final == '>')
            SingleEscape(final, line, column);
    }
    VirtDecomMoveCursor(line, column);
}

void VT100Term::ControlSequence(unsigned char final, int& line, int& column) {
    if (ProcessANSUB(sequence.params, sequence.paramLength, final, line, column)) {
        if (std::strchr("ABCDHfJK", final)) CancelWrap();
        return;
    }
    const bool none = sequence.paramLength == 0;
    switch (final) {
        case 'c':
            if (none || ParamsAre("0")) Report("[?1;2c");
            break;
        case 'q':
            KeyboardLEDs();
            break;
        case 'x':
            if (none || ParamsAre("0"))
                Report("[2;5;1;120;120;1;0x");
            else if (ParamsAre("1"))
                Report("[3;5;1;120;120;1;0x");
            break;
        case 'n':
            if (ParamsAre("5")) {
                Report("[0n");
            } else if (ParamsAre("6")) {
                char answer[32];
                std::snprintf(answer, sizeof answer, "[%d;%dR", line, column);
                ReportToHost(answer);
            }
            break;
        case 'r':
            CancelWrap();
            SetMargins();
            line = 1;
            column = 1;
            break;
        case 'h':
            SetModes(true);
            Follow(line, column);
            break;
        case 'l':
            SetModes(false);
            Follow(line, column);
            break;
        case 'g':
            if (none || ParamsAre("0"))
                TabClear(0);
            else if (ParamsAre("3"))
                TabClear(1);
            break;
        case 'L':
            InsertLines();
            break;
        default:
            break;
    }
}

void VT100Term::SetModes(bool set) {
    const unsigned char* p = sequence.params;
    bool dec = *p == '?' || *p == '=';
    if (dec) ++p;
    int values[MaxAttributeValues + 1];
    int count = FlexiParseEscapeSequenceData(const_cast<unsigned char*>(p), values);
    for (int i = 1; i <= count; ++i) {
        int mode = -1;
        if (dec) {
            switch (values[i]) {
                case 1:
                    mode = DECCKM;
                    break;
                case 2:
                    mode = set ? -1 : DECANM;
                    break;  // VT52 mode is left by ESC <
                case 3:
                    mode = DECCOLM;
                    break;
                case 5:
                    mode = DECSCNM;
                    break;
                case 6:
                    mode = DECOM;
                    break;
                case 7:
                    CancelWrap();
                    SetWrapAroundMode(set ? 1 : 0);
                    continue;
                default:
                    break;
            }
        } else if (values[i] == 20) {
            mode = LNM;
        }
        if (mode < 0) continue;
        // DECSCNM acts, and redraws the screen, only when it changes.
        if (mode == DECSCNM && modes_[DECSCNM] == (set ? 1 : 0)) continue;
        if (set)
            SetMode(mode);
        else
            ResetMode(mode);
        if (mode == DECSCNM) ColorSwitchScreen();
    }
}

void VT100Term::SetMargins() {
    int top = 1, bottom = static_cast<int>(total.row);
    if (sequence.paramLength > 0) {
        ParseEscapeSequenceData(sequence.params, top, bottom);
        if (top == MissingParameter) top = 1;
        if (bottom == MissingParameter) bottom = static_cast<int>(total.row);
    }
    if (0 < top && top < bottom && bottom <= static_cast<int>(total.row)) {
        VirtAnsiSetMargins(1, total.column, static_cast<unsigned>(top), static_cast<unsigned>(bottom));
        ApplyOrigin();
    }
}

void VT100Term::InsertLines() {
    int line = AbsoluteLine();
    if (line < static_cast<int>(topMargin_) || line > static_cast<int>(bottomMargin_)) return;
    CancelWrap();
    int count = sequence.paramLength > 0 ? ReadNumber(sequence.params) : 1;
    count = std::clamp(count, 1, static_cast<int>(bottomMargin_) - line + 1);
    InsertLine(static_cast<unsigned>(count));
}

void VT100Term::KeyboardLEDs() {
    auto allOff = [this] {
        for (int led = 1; led <= 4; ++led) ResetLED(led);
    };
    if (sequence.paramLength == 0) {
        allOff();
        return;
    }
    int values[MaxAttributeValues + 1];
    int count = FlexiParseEscapeSequenceData(sequence.params, values);
    for (int i = 1; i <= count; ++i) {
        if (values[i] == 0 || values[i] == MissingParameter)
            allOff();
        else if (values[i] >= 1 && values[i] <= 4)
            SetLED(values[i]);
    }
}

void VT100Term::SingleEscape(unsigned char c, int& line, int& column) {
    switch (c) {
        case '7':
            SaveCursor();
            break;
        case '8':
            RestoreCursorPostion();
            Follow(line, column);
            break;
        case '=':
            keypadApplication_ = 1;
            SetKeyMode("DECKPAM", 1);
            break;
        case '>':
            keypadApplication_ = 0;
            SetKeyMode("DECKPAM", 0);
            break;
        case 'Z':
            Report("[?1;2c");
            break;
        case 'H':
            SetHorizontalTab();
            break;
        case 'D':
            Index();
            Follow(line, column);
            break;
        case 'E':
            Index();
            VirtAnsiMoveCursor(AbsoluteLine(), 1);
            Follow(line, column);
            break;
        case 'M':
            ReverseIndex();
            Follow(line, column);
            break;
        default:
            break;
    }
}

void VT100Term::CursorKey(unsigned char c, int& line, int& column) {
    switch (c) {
        case 'A':
            if (line > 1) --line;
            break;
        case 'B':
            if (line < MaxLine()) ++line;
            break;
        case 'C':
            if (column < static_cast<int>(total.column)) ++column;
            break;
        case 'D':
            if (column > 1) --column;
            break;
        default:
            RereadAsText();
            return;
    }
    CancelWrap();
}

void VT100Term::SaveCursor() {
    saved_.line = AbsoluteLine();
    saved_.column = CursorColumn();
    saved_.bold = bold;
    saved_.reverse = reverse;
    saved_.underline = underline;
    saved_.blink = blink;
    std::copy(std::begin(charSets_), std::end(charSets_), saved_.charSets);
    saved_.shift = shift_;
}

void VT100Term::RestoreCursorPostion() {
    CancelWrap();
    VirtAnsiMoveCursor(saved_.line, saved_.column);
    bold = saved_.bold;
    reverse = saved_.reverse;
    underline = saved_.underline;
    blink = saved_.blink;
    UpdateAttribute();
    std::copy(std::begin(saved_.charSets), std::end(saved_.charSets), charSets_);
    shift_ = saved_.shift;
}
