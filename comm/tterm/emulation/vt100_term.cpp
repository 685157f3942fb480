/*
 * Gives escape and control sequences their VT100 meaning on top of the shared core. The two
 * dispatchers read the cursor into line and column, relative to the origin under DECOM, pass both
 * by reference to a handler, and place the cursor from them afterwards. A handler that moves the
 * real cursor itself must therefore refresh the pair with Follow, or the dispatcher would undo the
 * move. Control sequences go first to the ANSI engine and then to a table indexed by final byte;
 * escape sequences are matched in a short list. Modes that affect the keyboard are passed on to
 * the terminal's key object.
 */
#include "tterm/emulation/vt100_term.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keys/keyrun.h"
#include "shared/line_kind.h"

VT100Term::VT100Term(Terminal& terminal, int mode) : VT100Core(terminal, mode) {
    SetKeyMode("DECKPAM", 0);
    // Comes before ClearAll, so the colours from the settings file are in place when the screen is
    // cleared.
    GetInfoFromVT100INI();
    SetAnsubEmulationMode(0);
    terminal_.ClearAll();
}

const char* VT100Term::GetTermName() { return "vt100"; }

void VT100Term::GetInfoFromVT100INI() {
    const EmulationSettings settings = ReadSettingsFile("vt100.ini", highByteMap_);
    using Choice = EmulationSettings::Choice;
    // An explicit ON or OFF in the file decides; only an unset choice falls back on the kind of
    // line.
    ansiColours = settings.ansiColours == Choice::On ||
                  (settings.ansiColours == Choice::Unset && line_kind::IsProgramLine());
}

// The normal colours of the settings file, swapped on a reverse screen.
unsigned VT100Term::PlainColour(bool isForeground) const {
    // With normal colours 7 on 0, the foreground is 7 while DECSCNM is 0 (true == true) and 0 once
    // it is 1 (true == false); the background goes the other way.
    return isForeground == (modes_[DECSCNM] == 0) ? normalForeground : normalBackground;
}

void VT100Term::SetKeyMode(const char* name, int value) {
    // A terminal may have no key object; the key mode is then dropped, while the flags held here
    // still change.
    if (terminal_.KeyObject()) terminal_.KeyObject()->SetModeValue(name, static_cast<short>(value));
}

// Reached from SetMode and ResetMode. Only the modes that the key object is told about are passed
// on; the others need nothing here.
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
    // Holds 31 characters and the null; the longest fixed answer here has 19, and snprintf would
    // cut a longer one.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    ReportToHost(buffer);
}

// Reads the cursor back in the form the dispatchers place it with: the line relative to the origin
// under DECOM, the column absolute.
void VT100Term::Follow(int& line, int& column) const {
    line = RelativeLine();
    column = CursorColumn();
}

namespace {

bool ParamsAre(const ecma48::Sequence& s, const char* text) {
    // Compares the whole parameter text, not its value: "6" matches, but "06", "?6" and "6;1" do
    // not.
    return std::strcmp(reinterpret_cast<const char*>(s.Text()), text) == 0;
}

// The parameters as a list, the way modes and LEDs have always read them.
int ListOf(ANSUBTerm& term, const unsigned char* text, int* values) {
    // The values start at index 1, so callers loop from 1 to the returned count and size their
    // arrays MaxAttributeValues + 1.
    return term.FlexiParseEscapeSequenceData(text, values);
}

}  // namespace

// ---- dispatch ---------------------------------------------------------------

constexpr std::array<VT100Term::Vt100Command, 63> VT100Term::BuildControlCommands() {
    // One slot for each final byte from 0x40 to 0x7E, so 'r' (0x72) lands at index 50. Slots not
    // filled below stay null, which ControlSequence takes as "no such command".
    std::array<Vt100Command, 63> table{};
    table['@' - 0x40] = &VT100Term::InsertCharacters;    // ICH -- insert characters
    table['L' - 0x40] = &VT100Term::InsertLines;         // IL -- insert lines
    table['M' - 0x40] = &VT100Term::DeleteLines;         // DL -- delete lines
    table['P' - 0x40] = &VT100Term::DeleteCharacters;    // DCH -- delete characters
    table['X' - 0x40] = &VT100Term::EraseCharacters;     // ECH -- erase characters
    table['c' - 0x40] = &VT100Term::DeviceAttributes;    // DA -- device attributes
    table['g' - 0x40] = &VT100Term::ClearTabStops;       // TBC -- tabulation clear
    table['h' - 0x40] = &VT100Term::SetModes;            // SM -- set mode
    table['l' - 0x40] = &VT100Term::ResetModes;          // RM -- reset mode
    table['n' - 0x40] = &VT100Term::DeviceStatusReport;  // DSR -- device status report
    table['q' - 0x40] = &VT100Term::KeyboardLEDs;        // DECLL -- load LEDs
    table['r' - 0x40] = &VT100Term::SetMargins;          // DECSTBM -- set top and bottom margins
    table['x' - 0x40] = &VT100Term::TerminalParameters;  // DECREQTPARM -- request terminal parameters
    return table;
}

constinit const std::array<VT100Term::Vt100Command, 63> VT100Term::kControlCommands = BuildControlCommands();

// Searched from the top, first match wins. An intermediate of 0 means none; a final of 0 matches
// any final, which leaves it to the handler to judge the byte.
const VT100Term::Vt100EscapeCommand VT100Term::kEscapeCommands[] = {
    {0, '7', &VT100Term::CursorSave},          // DECSC -- save cursor
    {0, '8', &VT100Term::CursorRestore},       // DECRC -- restore cursor
    {0, '=', &VT100Term::KeypadApplication},   // DECKPAM -- keypad application mode
    {0, '>', &VT100Term::KeypadNumeric},       // DECKPNM -- keypad numeric mode
    {0, 'D', &VT100Term::IndexLine},           // IND -- index
    {0, 'E', &VT100Term::NextLine},            // NEL -- next line
    {0, 'H', &VT100Term::SetTabStop},          // HTS -- horizontal tabulation set
    {0, 'M', &VT100Term::ReverseIndexLine},    // RI -- reverse index
    {0, 'Z', &VT100Term::Identify},            // DECID -- identify terminal
    {'#', '8', &VT100Term::AlignmentPattern},  // DECALN -- screen alignment pattern
    {'(', 0, &VT100Term::DesignateG0},         // SCS -- G0 character set, any final
    {')', 0, &VT100Term::DesignateG1},         // SCS -- G1 character set, any final
};

void VT100Term::ControlSequence(const ecma48::Sequence& s) {
    int line = RelativeLine();
    int column = CursorColumn();
    // In VT52 mode, or with an intermediate byte, the sequence is swallowed and the cursor put
    // back where it was.
    if (modes_[DECANM] && s.Intermediates().empty()) {
        // The ANSI engine has first call, so a table entry runs only for sequences it declines. It
        // updates line and column but not the pending wrap, which is ended here for the finals
        // that move or erase.
        if (ProcessANSUB(s, line, column)) {
            if (EndsWrap(s.Final())) CancelWrap();
        } else if (const Vt100Command command = kControlCommands[s.Final() - 0x40]) {
            (this->*command)(s, line, column);
        }
    }
    VirtDecomMoveCursor(line, column);
}

void VT100Term::EscapeSequence(const ecma48::Sequence& s) {
    int line = RelativeLine();
    int column = CursorColumn();
    const std::string_view intermediates = s.Intermediates();
    if (intermediates.size() > 1) return;
    const char intermediate = intermediates.empty() ? 0 : intermediates[0];
    const char final = static_cast<char>(s.Final());
    // The VT52 branch must stay apart from the table: ESC < is the way back to ANSI mode and has
    // no table entry, so in ANSI mode it does nothing.
    if (!modes_[DECANM]) {
        // VT52 mode knows only the way back and the keypad modes.
        if (intermediate == 0 && final == '<') SetMode(DECANM);
        else if (intermediate == 0 && final == '=') KeypadApplication(s, line, column);
        else if (intermediate == 0 && final == '>') KeypadNumeric(s, line, column);
    } else {
        for (const Vt100EscapeCommand& e : kEscapeCommands)
            if (e.intermediate == intermediate && (e.final == final || e.final == 0)) {
                (this->*e.command)(s, line, column);
                break;
            }
    }
    VirtDecomMoveCursor(line, column);
}

// CUU, CUD, CUF and CUB in their cursor-key form; another letter shows.
bool VT100Term::CursorKeyLetter(unsigned char letter) {
    int line = RelativeLine();
    int column = CursorColumn();
    bool taken = true;
    if (modes_[DECANM]) {
        switch (letter) {
            case 'A':
                if (line > 1) --line;
                CancelWrap();
                break;
            case 'B':
                if (line < MaxLine()) ++line;
                CancelWrap();
                break;
            case 'C':
                if (column < static_cast<int>(terminal_.Total().column)) ++column;
                CancelWrap();
                break;
            case 'D':
                if (column > 1) --column;
                CancelWrap();
                break;
            default:
                taken = false;
                break;
        }
    }
    VirtDecomMoveCursor(line, column);
    return taken;
}

// ---- control sequences ----------------------------------------------------------

void VT100Term::DeviceAttributes(const ecma48::Sequence& s, int&, int&) {
    if (s.TextLength() == 0 || ParamsAre(s, "0")) Report("[?1;2c");
}

void VT100Term::TerminalParameters(const ecma48::Sequence& s, int&, int&) {
    // The first number of the answer follows the request: 2 for request 0 or none, 3 for request
    // 1. Other requests get no answer.
    if (s.TextLength() == 0 || ParamsAre(s, "0"))
        Report("[2;5;1;120;120;1;0x");
    else if (ParamsAre(s, "1"))
        Report("[3;5;1;120;120;1;0x");
}

void VT100Term::DeviceStatusReport(const ecma48::Sequence& s, int& line, int& column) {
    if (ParamsAre(s, "5")) {
        Report("[0n");
    } else if (ParamsAre(s, "6")) {
        char answer[32];
        std::snprintf(answer, sizeof answer, "[%d;%dR", line, column);
        ReportToHost(answer);
    }
}

void VT100Term::SetMargins(const ecma48::Sequence& s, int& line, int& column) {
    CancelWrap();
    int top = 1, bottom = static_cast<int>(terminal_.Total().row);
    if (s.TextLength() > 0) {
        ParseEscapeSequenceData(s.Text(), top, bottom);
        // Either side may be left out: on 24 lines, "5" alone or "5;" means 5 to 24, and ";10"
        // means 1 to 10.
        if (top == MissingParameter) top = 1;
        if (bottom == MissingParameter) bottom = static_cast<int>(terminal_.Total().row);
    }
    // A region needs at least two lines that lie on the screen, so "10;10" fails the test and the
    // old margins stay.
    if (0 < top && top < bottom && bottom <= static_cast<int>(terminal_.Total().row)) {
        VirtAnsiSetMargins(1, terminal_.Total().column, static_cast<unsigned>(top),
                           static_cast<unsigned>(bottom));
        // The origin depends on the margins, so it is renewed before the dispatcher places the
        // cursor at 1;1, which under DECOM is counted from the new origin.
        ApplyOrigin();
    }
    line = 1;
    column = 1;
}

void VT100Term::SetModes(const ecma48::Sequence& s, int& line, int& column) {
    ChangeModes(s, true);
    // A mode change can move the cursor or, with DECOM, shift the origin, so the pair read before
    // it is stale.
    Follow(line, column);
}

void VT100Term::ResetModes(const ecma48::Sequence& s, int& line, int& column) {
    ChangeModes(s, false);
    Follow(line, column);
}

// Works through the list from left to right, one mode at a time, so "?1;7h" first sets DECCKM and
// then turns wrap-around on. A mode left at -1 is skipped.
void VT100Term::ChangeModes(const ecma48::Sequence& s, bool set) {
    const unsigned char* p = s.Text();
    bool dec = *p == '?' || *p == '=';
    if (dec) ++p;
    int values[MaxAttributeValues + 1];
    int count = ListOf(*this, p, values);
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
                    // Wrap-around has no slot in modes_, so it is handled on the spot; the
                    // continue goes on with the next value of the list.
                    CancelWrap();
                    SetWrapAroundMode(set ? 1 : 0);
                    continue;
                default:
                    // Private modes without a case here are handed to the terminal with their
                    // number and direction.
                    terminal_.PrivateModeRequested(values[i], set);
                    continue;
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
        // Comes after the flag has changed, because PlainColour picks its colours by the new
        // value.
        if (mode == DECSCNM) terminal_.ColorSwitchScreen();
    }
}

void VT100Term::ClearTabStops(const ecma48::Sequence& s, int&, int&) {
    // TabClear's argument says whether all stops go: parameter 0 or none clears with 0, parameter
    // 3 with 1.
    if (s.TextLength() == 0 || ParamsAre(s, "0"))
        TabClear(0);
    else if (ParamsAre(s, "3"))
        TabClear(1);
}

void VT100Term::InsertLines(const ecma48::Sequence& s, int&, int&) { InsertLinesInRegion(s); }

void VT100Term::KeyboardLEDs(const ecma48::Sequence& s, int&, int&) {
    auto allOff = [this] {
        for (int led = 1; led <= 4; ++led) terminal_.ResetLED(led);
    };
    if (s.TextLength() == 0) {
        allOff();
        return;
    }
    int values[MaxAttributeValues + 1];
    int count = ListOf(*this, s.Text(), values);
    // The values act in order: "0;2" leaves only LED 2 lit, while "2;0" ends with all four off.
    // Values above 4 are ignored.
    for (int i = 1; i <= count; ++i) {
        if (values[i] == 0 || values[i] == MissingParameter)
            allOff();
        else if (values[i] >= 1 && values[i] <= 4)
            terminal_.SetLED(values[i]);
    }
}

// ---- escape sequences -----------------------------------------------------------

void VT100Term::CursorSave(const ecma48::Sequence&, int&, int&) { SaveCursor(); }

void VT100Term::CursorRestore(const ecma48::Sequence&, int& line, int& column) {
    RestoreCursorPostion();
    Follow(line, column);
}

void VT100Term::KeypadApplication(const ecma48::Sequence&, int&, int&) {
    // The flag here and the key object's mode are changed together, here and in KeypadNumeric, so
    // that they agree.
    keypadApplication_ = 1;
    SetKeyMode("DECKPAM", 1);
}

void VT100Term::KeypadNumeric(const ecma48::Sequence&, int&, int&) {
    keypadApplication_ = 0;
    SetKeyMode("DECKPAM", 0);
}

void VT100Term::Identify(const ecma48::Sequence&, int&, int&) { Report("[?1;2c"); }

void VT100Term::SetTabStop(const ecma48::Sequence&, int&, int&) { SetHorizontalTab(); }

void VT100Term::IndexLine(const ecma48::Sequence&, int& line, int& column) {
    Index();
    Follow(line, column);
}

void VT100Term::NextLine(const ecma48::Sequence&, int& line, int& column) {
    Index();
    // The line is read after Index, which may have moved the cursor down or scrolled the region
    // under it.
    VirtAnsiMoveCursor(AbsoluteLine(), 1);
    Follow(line, column);
}

void VT100Term::ReverseIndexLine(const ecma48::Sequence&, int& line, int& column) {
    ReverseIndex();
    Follow(line, column);
}

// "A" United Kingdom, "B" ASCII, "0" special graphics, "1" and "2" the
// alternate ROM sets; other finals leave the set as it is.
namespace {
int CharacterSet(unsigned char final) {
    static constexpr char designators[] = "AB012";  // sets 1 to 5
    // strchr also finds the terminating null, so a final of 0 is kept out; it would otherwise come
    // back as set 6. '0' stands at index 2 and gives 3, SpecialGraphics.
    const char* at = final ? std::strchr(designators, final) : nullptr;
    return at ? static_cast<int>(at - designators) + 1 : 0;
}
}  // namespace

void VT100Term::DesignateG0(const ecma48::Sequence& s, int&, int&) {
    // A result of 0 means an unknown designator and keeps the current set. Text changes at once if
    // G0 is the active set, else at the next SI.
    if (const int set = CharacterSet(s.Final())) charSets_[0] = set;
}

void VT100Term::DesignateG1(const ecma48::Sequence& s, int&, int&) {
    if (const int set = CharacterSet(s.Final())) charSets_[1] = set;
}

void VT100Term::AlignmentPattern(const ecma48::Sequence&, int&, int&) {
    CancelWrap();
    terminal_.EScreen();
}

void VT100Term::SaveCursor() {
    // The absolute line is kept, so a change of DECOM or of the margins between save and restore
    // does not shift the position.
    saved_.line = AbsoluteLine();
    saved_.column = CursorColumn();
    saved_.style = terminal_.CurrentStyle();
    std::copy(std::begin(charSets_), std::end(charSets_), saved_.charSets);
    saved_.shift = shift_;
}

void VT100Term::RestoreCursorPostion() {
    CancelWrap();
    VirtAnsiMoveCursor(saved_.line, saved_.column);
    terminal_.SetStyle(saved_.style);
    terminal_.UpdateAttribute();
    std::copy(std::begin(saved_.charSets), std::end(saved_.charSets), charSets_);
    shift_ = saved_.shift;
}
