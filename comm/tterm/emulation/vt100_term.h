// VT100Term: the VT100 terminal. On top of the shared VT100 machinery it
// gives the sequences their VT100 meaning: the ANSI engine's cursor, erase
// and attribute sequences in dialect 0, scrolling margins, modes, tab stops,
// cursor save and restore, the G0/G1 character sets, the device reports, the
// keyboard LEDs, and the key program's modes DECCKM, DECANM, LNM and DECKPAM.
// Its own control sequences are a table by final byte; its escape sequences
// a table by intermediate and final. In VT52 mode (DECANM reset) only ESC <,
// ESC = and ESC > act. SGR's colours show when "vt100.ini" says "ANSI
// COLORS ON", or says nothing and the host runs a program on the line
// (line_kind.h); a board's VT100 stays monochrome.
#pragma once

#include "tterm/emulation/vt100_core.h"

class VT100Term : public VT100Core {
public:
    // Reads "vt100.ini" (EmulationSettings::Read) and clears the model.
    VT100Term(Terminal& terminal, int mode);

    const char* GetTermName() override;
    void GetInfoFromVT100INI();

    // Saves the absolute line, the column, the attribute flags and the
    // character sets; restoring brings them back.
    void SaveCursor();
    void RestoreCursorPostion();

protected:
    void ControlSequence(const ecma48::Sequence& sequence) override;
    void EscapeSequence(const ecma48::Sequence& sequence) override;
    bool CursorKeyLetter(unsigned char letter) override;
    void ModeChanged(int mode, int value) override;
    unsigned PlainColour(bool foreground) const override;

private:
    // A command of either table: the sequence, and the cursor's relative
    // line and column to change.
    using Vt100Command = void (VT100Term::*)(const ecma48::Sequence&, int& line, int& column);
    struct Vt100EscapeCommand {
        char intermediate;  // 0 for none
        char final;
        Vt100Command command;
    };
    static constexpr std::array<Vt100Command, 63> BuildControlCommands();
    static const std::array<Vt100Command, 63> kControlCommands;  // by final byte
    static const Vt100EscapeCommand kEscapeCommands[];

    // Control sequences.
    void DeviceAttributes(const ecma48::Sequence& s, int& line, int& column);
    void KeyboardLEDs(const ecma48::Sequence& s, int& line, int& column);
    void TerminalParameters(const ecma48::Sequence& s, int& line, int& column);
    void DeviceStatusReport(const ecma48::Sequence& s, int& line, int& column);
    void SetMargins(const ecma48::Sequence& s, int& line, int& column);
    // Mode lists of "h" and "l" ("?1;7", "20"): each mode set or reset.
    void SetModes(const ecma48::Sequence& s, int& line, int& column);
    void ResetModes(const ecma48::Sequence& s, int& line, int& column);
    void ChangeModes(const ecma48::Sequence& s, bool set);
    void ClearTabStops(const ecma48::Sequence& s, int& line, int& column);
    void InsertLines(const ecma48::Sequence& s, int& line, int& column);
    // Escape sequences.
    void CursorSave(const ecma48::Sequence& s, int& line, int& column);
    void CursorRestore(const ecma48::Sequence& s, int& line, int& column);
    void KeypadApplication(const ecma48::Sequence& s, int& line, int& column);
    void KeypadNumeric(const ecma48::Sequence& s, int& line, int& column);
    void Identify(const ecma48::Sequence& s, int& line, int& column);
    void SetTabStop(const ecma48::Sequence& s, int& line, int& column);
    void IndexLine(const ecma48::Sequence& s, int& line, int& column);
    void NextLine(const ecma48::Sequence& s, int& line, int& column);
    void ReverseIndexLine(const ecma48::Sequence& s, int& line, int& column);
    void DesignateG0(const ecma48::Sequence& s, int& line, int& column);
    void DesignateG1(const ecma48::Sequence& s, int& line, int& column);
    void AlignmentPattern(const ecma48::Sequence& s, int& line, int& column);

    void SetKeyMode(const char* name, int value);
    void Report(const char* text);
    // For actions that move the cursor themselves: line and column follow it.
    void Follow(int& line, int& column) const;
};
