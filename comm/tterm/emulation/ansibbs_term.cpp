#include "tterm/emulation/ansibbs_term.h"

#include <cstring>

ASNIbbsTerm::ASNIbbsTerm(int mode, ScreenSize& visible, ScreenSize& total)
    : Terminal(visible, total, 0), VT100Core(mode, visible, total) {
    for (unsigned i = 0; i < 128; ++i) highBytes[i] = static_cast<unsigned char>(128 + i);
    UseHighByteTable(highBytes);
    GetInfoFromASNIbbsINI();
    SetAnsubEmulationMode(100);
}

ASNIbbsTerm::~ASNIbbsTerm() { StopWriteThread(); }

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

void ASNIbbsTerm::CompleteSequence(EscapeClass kind, unsigned char final) {
    // Only control sequences act here; every other escape is consumed.
    if (kind != EscapeClass::Control || !modes_[DECANM]) return;
    int line = AbsoluteLine();
    int column = CursorColumn();
    auto paramsAre = [this](const char* text) {
        return std::strcmp(reinterpret_cast<const char*>(sequence.params), text) == 0;
    };
    if (ProcessANSUB(sequence.params, sequence.paramLength, final, line, column)) {
        if (std::strchr("ABCDHfJK", final)) CancelWrap();
    } else if (final == 's') {
        SaveCursor();
    } else if (final == 'u') {
        RestoreCursorPostion();
        line = AbsoluteLine();
        column = CursorColumn();
    } else if ((final == 'h' || final == 'l') && (paramsAre("?7") || paramsAre("=7"))) {
        CancelWrap();
        SetWrapAroundMode(final == 'h' ? 1 : 0);
    }
    VirtAnsiMoveCursor(line, column);
}
