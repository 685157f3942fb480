// VT100Term: the VT100 terminal. On top of the shared VT100 machinery it
// gives the sequences their VT100 meaning: the ANSI engine's cursor, erase
// and attribute sequences in dialect 0, scrolling margins, modes, tab stops,
// cursor save and restore, the G0/G1 character sets, the device reports, the
// keyboard LEDs, and the key program's modes DECCKM, DECANM, LNM and DECKPAM.
#pragma once

#include "tterm/emulation/vt100_core.h"

class VT100Term : public VT100Core {
public:
    // Reads "vt100.ini" (EmulationSettings::Read) and clears the model.
    VT100Term(int mode, ScreenSize& visible, ScreenSize& total);
    ~VT100Term() override;

    const char* GetTermName() override;
    void GetInfoFromVT100INI();

    // Saves the absolute line, the column, the attribute flags and the
    // character sets; restoring brings them back.
    void SaveCursor();
    void RestoreCursorPostion();

protected:
    void CompleteSequence(EscapeClass kind, unsigned char final) override;
    void ModeChanged(int mode, int value) override;

private:
    void ControlSequence(unsigned char final, int& line, int& column);
    void SingleEscape(unsigned char c, int& line, int& column);
    void CursorKey(unsigned char c, int& line, int& column);
    // Mode lists of "h" and "l" ("?1;7", "20"): each mode set or reset.
    void SetModes(bool set);
    void SetMargins();
    void InsertLines();
    void KeyboardLEDs();
    void SetKeyMode(const char* name, int value);
    void Report(const char* text);
    bool ParamsAre(const char* text) const;
    // For actions that move the cursor themselves: line and column follow it.
    void Follow(int& line, int& column) const;
};
