#include "tterm/emulation/ansibbs_term.h"

#include <cstring>

ASNIbbsTerm::ASNIbbsTerm(Terminal& terminal, int mode) : VT100Core(terminal, mode) {
    for (unsigned i = 0; i < 128; ++i) highBytes[i] = static_cast<unsigned char>(128 + i);
    UseHighByteTable(highBytes);
    GetInfoFromASNIbbsINI();
    SetAnsubEmulationMode(100);
}

const char* ASNIbbsTerm::GetTermName() { return "ansi"; }

void ASNIbbsTerm::GetInfoFromASNIbbsINI() { ReadSettingsFile("ansibbs.ini", highBytes); }

void ASNIbbsTerm::SaveCursor() {
    saved_.line = AbsoluteLine();
    saved_.column = CursorColumn();
}

void ASNIbbsTerm::RestoreCursorPostion() {
    CancelWrap();
    VirtAnsiMoveCursor(saved_.line, saved_.column);
}

constexpr std::array<ASNIbbsTerm::BbsCommand, 63> ASNIbbsTerm::BuildCommands() {
    std::array<BbsCommand, 63> table{};
    table['@' - 0x40] = &ASNIbbsTerm::InsertCharacters;  // ICH -- insert characters
    table['L' - 0x40] = &ASNIbbsTerm::InsertLines;       // IL -- insert lines
    table['M' - 0x40] = &ASNIbbsTerm::DeleteLines;       // DL -- delete lines
    table['P' - 0x40] = &ASNIbbsTerm::DeleteCharacters;  // DCH -- delete characters
    table['X' - 0x40] = &ASNIbbsTerm::EraseCharacters;   // ECH -- erase characters
    table['h' - 0x40] = &ASNIbbsTerm::SetWrapAround;     // SM ?7 or =7 -- wrap-around on
    table['l' - 0x40] = &ASNIbbsTerm::ResetWrapAround;   // RM ?7 or =7 -- wrap-around off
    table['s' - 0x40] = &ASNIbbsTerm::CursorSave;        // SCP -- save cursor position
    table['u' - 0x40] = &ASNIbbsTerm::CursorRestore;     // RCP -- restore cursor position
    return table;
}

constinit const std::array<ASNIbbsTerm::BbsCommand, 63> ASNIbbsTerm::kCommands = BuildCommands();

void ASNIbbsTerm::ControlSequence(const ecma48::Sequence& s) {
    if (!modes_[DECANM]) return;
    int line = AbsoluteLine();
    int column = CursorColumn();
    if (ProcessANSUB(s, line, column)) {
        if (EndsWrap(s.Final())) CancelWrap();
    } else if (const BbsCommand command = s.Intermediates().empty() ? kCommands[s.Final() - 0x40] : nullptr) {
        (this->*command)(s, line, column);
    }
    VirtAnsiMoveCursor(line, column);
}

void ASNIbbsTerm::InsertLines(const ecma48::Sequence& s, int&, int&) { InsertLinesInRegion(s); }

void ASNIbbsTerm::CursorSave(const ecma48::Sequence&, int&, int&) { SaveCursor(); }

void ASNIbbsTerm::CursorRestore(const ecma48::Sequence&, int& line, int& column) {
    RestoreCursorPostion();
    line = AbsoluteLine();
    column = CursorColumn();
}

namespace {
bool IsWrapAroundMode(const ecma48::Sequence& s) {
    const char* text = reinterpret_cast<const char*>(s.Text());
    return std::strcmp(text, "?7") == 0 || std::strcmp(text, "=7") == 0;
}
}  // namespace

void ASNIbbsTerm::SetWrapAround(const ecma48::Sequence& s, int&, int&) {
    if (!IsWrapAroundMode(s)) return;
    CancelWrap();
    SetWrapAroundMode(1);
}

void ASNIbbsTerm::ResetWrapAround(const ecma48::Sequence& s, int&, int&) {
    if (!IsWrapAroundMode(s)) return;
    CancelWrap();
    SetWrapAroundMode(0);
}
