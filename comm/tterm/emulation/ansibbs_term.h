// ASNIbbsTerm: the ANSI terminal of bulletin-board hosts. It shares the VT100
// machinery (write loop, control characters, text with the deferred wrap,
// tabs, character sets) and gives meaning only to control sequences, in the
// ANSI engine's dialect 100: colours, erasing below, above and all (which
// homes the cursor), position reports, save and restore of the position,
// inserting lines, and wrap-around; its own are a table by final byte.
// High bytes go through a table of its own, set by "ansibbs.ini".
#pragma once

#include "tterm/emulation/vt100_core.h"

class ASNIbbsTerm : public VT100Core {
public:
    // Reads "ansibbs.ini" (EmulationSettings::Read); leaves the model as it is.
    ASNIbbsTerm(Terminal& terminal, int mode);

    const char* GetTermName() override;
    void GetInfoFromASNIbbsINI();

    // The absolute line and column only.
    void SaveCursor();
    void RestoreCursorPostion();

    unsigned char highBytes[128];  // characters 128-255, index = character - 128

protected:
    void ControlSequence(const ecma48::Sequence& sequence) override;
    // Escape sequences are consumed without effect, ESC O with its letter.
    void EscapeSequence(const ecma48::Sequence&) override {}
    bool CursorKeyLetter(unsigned char) override { return true; }

private:
    using BbsCommand = void (ASNIbbsTerm::*)(const ecma48::Sequence&, int& line, int& column);
    static constexpr std::array<BbsCommand, 63> BuildCommands();
    static const std::array<BbsCommand, 63> kCommands;  // by final byte

    void InsertLines(const ecma48::Sequence& s, int& line, int& column);
    void CursorSave(const ecma48::Sequence& s, int& line, int& column);
    void CursorRestore(const ecma48::Sequence& s, int& line, int& column);
    void SetWrapAround(const ecma48::Sequence& s, int& line, int& column);
    void ResetWrapAround(const ecma48::Sequence& s, int& line, int& column);
};
