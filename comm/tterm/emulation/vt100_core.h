// The VT100 machinery that both line emulations share: the parser's events
// for a block of received bytes, control characters, printable text with the
// deferred line wrap, margins, tab stops, modes and character sets.
// VT100Term and ASNIbbsTerm derive from it and give each escape and control
// sequence its meaning in their own dialect, through tables of commands by
// final byte.
//
// ESC O (the cursor keys' prefix) takes the character after it: a letter
// goes to the emulation, which may take it as a cursor move or let it show;
// anything else printable is dropped.
//
// Line wrap: writing the last column with wrap-around on leaves a wrap
// pending (the cursor stays on the last column) until the next printable
// character, which wraps first, or an operation that moves the cursor, erases,
// or changes a mode, which cancels it. The screen therefore never depends on
// how the stream was cut into reads. With wrap-around off, characters past
// the last column overwrite the last column.
//
// Lines and columns here are 1-based from the top-left of the buffer
// (absolute) or, under DECOM, from the origin (relative).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tterm/emulation/ansub_term.h"
#include "tterm/emulation/vt100_settings.h"

class VT100Core : public ANSUBTerm {
public:
    static constexpr unsigned TabLineSize = 133;  // "X" and columns 1-132

    // Mode numbers of SetMode, ResetMode and GetModeStatus.
    enum { DECCKM = 0, DECANM = 1, DECCOLM = 2, DECOM = 3, LNM = 4, DECSCNM = 5, ModeCount = 6 };
    // Character sets.
    enum { UnitedKingdom = 1, Ascii = 2, SpecialGraphics = 3, AlternateRom = 4, AlternateRomGraphics = 5 };

    // Creates the data pipe client (not opened; the front end reads it);
    // rc tells when it cannot be made.
    VT100Core(Terminal& terminal, int mode);
    // The bytes the front end read go through WriteBlock.
    void Receive(const unsigned char* bytes, unsigned length) override { WriteBlock(bytes, length); }
    // One block of received bytes through the parser; sequences and pending
    // wraps carry over to the next block.
    void WriteBlock(const unsigned char* block, unsigned length);

    // The controls: BS, HT, LF, VT, FF (line feeds), CR, BEL, ENQ
    // (answerback), SO and SI.
    void ProcessControl(unsigned char c);
    void ProcessDsp(const unsigned char* text, unsigned int length);

    void SetMode(int mode);
    void ResetMode(int mode);
    int GetModeStatus(int mode);

    // Absolute and relative cursor placement; lines and columns outside the
    // screen are brought to its edge.
    void VirtAnsiMoveCursor(int line, int column);
    void VirtDecomMoveCursor(int line, int column);
    void VirtAnsiSetMargins(unsigned left, unsigned right, unsigned top, unsigned bottom);
    void SetAnsiOriginPosition(unsigned line, unsigned column);

    void MoveCursorToNextTabPos();
    void TabClear(int all);
    void SetHorizontalTab();

    // The VT100's map of characters 128-255 (vt100.ini's MAPBYTE entries):
    // from 128-255 onto any byte; other values are ignored.
    void SetMapEntry(unsigned char from, unsigned char to);
    unsigned char MapEntry(unsigned char from) const { return from >= 128 ? highByteMap_[from - 128] : from; }

    void Initialize_CharSetRemap();
    void RemapString(char* text, int length);

    void SetNormalForegroundColorForDECSCNMReset(unsigned colour);
    void SetNormalBackgroundColorForDECSCNMReset(unsigned colour);

    // Colours kept for the DECSCNM reset; the windowed front end reads them.
    unsigned normalForeground = 7;
    unsigned normalBackground = 0;
    unsigned bellLength = 250;

protected:
    // A control sequence, and an escape sequence other than ESC O. The
    // emulation places the cursor itself.
    virtual void ControlSequence(const ecma48::Sequence& sequence) = 0;
    virtual void EscapeSequence(const ecma48::Sequence& sequence) = 0;
    // The letter after ESC O; false when it is to be shown as text.
    virtual bool CursorKeyLetter(unsigned char letter) = 0;
    // A mode flag changed through SetMode or ResetMode.
    virtual void ModeChanged(int mode, int value);
    // An OSC string goes to the terminal's OscReceived() whole, at most
    // MaxOscText bytes of it; a longer one is dropped.
    static constexpr std::size_t MaxOscText = 512;

    // The cursor's absolute line and its column.
    int AbsoluteLine() const {
        return static_cast<int>(terminal_.Total().row) - static_cast<int>(terminal_.Cursor().row);
    }
    int CursorColumn() const { return static_cast<int>(terminal_.Cursor().column) + 1; }
    // Under DECOM the line relative to the origin, else the absolute line.
    int RelativeLine() const { return AbsoluteLine() - static_cast<int>(originLine_) + 1; }

    // IL: the sequence's count of blank lines at the cursor's line, inside
    // the scrolling region; nothing when the cursor is outside it.
    void InsertLinesInRegion(const ecma48::Sequence& sequence);
    // The editing commands both emulations' tables hold (ICH, DCH, ECH:
    // the sequence's count of cells at the cursor, within its row; DL: of
    // lines at the cursor's line, inside the scrolling region). With a
    // wrap pending the cursor stands past the last column, so the cells
    // stay as they are and the wrap stays pending, as in tmux.
    void InsertCharacters(const ecma48::Sequence& s, int& line, int& column);
    void DeleteCharacters(const ecma48::Sequence& s, int& line, int& column);
    void EraseCharacters(const ecma48::Sequence& s, int& line, int& column);
    void DeleteLines(const ecma48::Sequence& s, int& line, int& column);
    // Line feed: down one line, scrolling the region at its bottom margin and
    // stopping at the last line below it. Reverse index: the same upwards.
    void Index();
    void ReverseIndex();
    void CancelWrap() { wrapPending_ = false; }
    // The ANSI engine's commands that move the cursor or erase (CUU, CUD,
    // CUF, CUB, CUP, HVP, ED, EL), which end a pending wrap.
    static bool EndsWrap(unsigned char final) {
        switch (final) {
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'H':
            case 'f':
            case 'J':
            case 'K':
                return true;
            default:
                return false;
        }
    }
    // Origin and maximum line from DECOM and the margins.
    void ApplyOrigin();
    // Reads the settings file, applies colours and bell length, and writes
    // its "MAPBYTE" entries into highByteTable; the settings read come back
    // for what the emulation applies itself.
    EmulationSettings ReadSettingsFile(const char* fileName, unsigned char* highByteTable);
    // The table of printable characters 128-255: the VT100's high-byte map
    // or one of the emulation's own.
    void UseHighByteTable(const unsigned char* table) { highTable_ = table; }
    int ActiveCharSet() const { return charSets_[shift_]; }

    struct SavedCursor {
        int line = 1, column = 1;
        Terminal::Style style;
        int charSets[2] = {Ascii, Ascii};
        int shift = 0;
    };
    SavedCursor saved_;

    int charSets_[2] = {Ascii, Ascii};  // G0, G1
    int shift_ = 0;                     // 0: G0 active (SI), 1: G1 (SO)
    int modes_[ModeCount] = {};
    int keypadApplication_ = 0;

    unsigned leftMargin_ = 1, rightMargin_ = 1, topMargin_ = 1, bottomMargin_ = 1;
    unsigned originLine_ = 1, originColumn_ = 1;
    ScreenSize marginsFor_{0, 0};  // the buffer size the margins were set for
    char defaultTabs_[TabLineSize + 1];
    char tabs_[TabLineSize + 1];
    unsigned char remap_[6][128];  // index = character set; 0 unused
    unsigned char highByteMap_[128];  // index = character - 128

private:
    class Events;

    void ApplyMode(int mode, int value);
    void Wrap();
    void WriteRun(const unsigned char* text, unsigned length);
    bool wrapPending_ = false;
    bool cursorKeyPending_ = false;  // ESC O came; the next character is its
    const unsigned char* highTable_ = nullptr;
    std::vector<char> text_;  // a remapped piece of text, at most one row
    std::string oscText_;     // the OSC string being received
    bool inOsc_ = false, oscOverflow_ = false;
};
