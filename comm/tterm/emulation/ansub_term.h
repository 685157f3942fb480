// emuansi: the ANSI escape-sequence engine. The parser (ecma48_parser.h)
// splits the host's byte stream into control characters, escape and control
// sequences, control strings and printable runs; the engine gives the ANSI
// control sequences their meaning through its table of commands (cursor
// moves and addressing, erases, attributes, the position report) and turns
// them into operations on the Terminal it drives. The VT100 and ANSI-BBS emulations derive
// from it and reuse its parser, its commands and its working values; on its
// own it is the bare engine, whose controls also cancel a sequence being
// collected and whose escape sequences do nothing.
//
// Dialects: the emulation mode (0 under VT100, 100 under ANSI-BBS) picks the
// table of commands, and is added to each attribute parameter; the sum picks
// the action, so one attribute table holds both dialects. ED erases below,
// above or all in both; in dialect 100 clearing all also homes the cursor.
// EL erases to the end of the line in both, the other two ways only in
// dialect 0.
//
// Coordinates: the engine's line and column are 1-based from the top-left of
// the buffer (line = total rows - cursor row); they do not depend on where the
// front end's window shows the buffer.
//
// Bounds: a sequence holds at most 36 parameter bytes; a longer one is
// dropped without effect when its final byte arrives (the cursor stays). An
// attribute list reads at most 20 values; further fields are ignored. A
// number saturates at 999999, so no field can overflow the arithmetic on
// lines and columns. Sequences with intermediates are other functions than
// their final alone names; none of them is a command here.
//
// Colours: dialect 100 shows SGR's colours; dialect 0 shows none, unless
// ansiColours is on (the VT100 terminal's setting): then 30-37, 40-47,
// 90-97, 100-107, 39 and 49 are colours too, and SGR 0 goes back to the
// plain colours as well. Extended colours (38 and 48 with 5;n or 2;r;g;b, or
// their colon forms) are one attribute each: the nearest PC colour where
// colours show, consumed without effect where not; see extended_colour.h.
//
// Control strings (OSC, DCS, APC, PM, SOS) are consumed whole by the
// parser, up to their BEL or ST, whatever their length; none is shown.
#pragma once

#include "tterm/emulation/ecma48_parser.h"
#include "tterm/emulation/extended_colour.h"
#include "tterm/emulation/terminal.h"

class Thread;

class ANSUBTerm : public TerminalEmulation {
public:
    static constexpr int MissingParameter = 9999;  // an empty field of a parameter list
    static constexpr int NumberLimit = ecma48::Sequence::NumberLimit;  // larger numbers saturate here
    static constexpr int MaxAttributeValues = 20;
    static constexpr unsigned MaxParameterChars = ecma48::Sequence::MaxParameterBytes;
    static constexpr unsigned ChunkSize = 50;

    // mode 1: stand-alone, with its own "CommPipe" client (opened here, with
    // the pipe event semaphore attached) and write thread (not started); any
    // other mode leaves both to the caller. What could not be made is told
    // in rc, which the program checks before it starts the terminal. The
    // engine drives `terminal` and attaches itself to it.
    ANSUBTerm(Terminal& terminal, int mode);
    // Stand-alone: stops the write thread (clearing the running flag and
    // closing the pipe) and waits for it; detaches from the terminal.
    ~ANSUBTerm() override;
    ANSUBTerm(const ANSUBTerm&) = delete;
    ANSUBTerm& operator=(const ANSUBTerm&) = delete;

    // What the terminal asks of it: the bytes go through ProcessChunk; the
    // bare engine has no type name.
    void Receive(const unsigned char* bytes, unsigned length) override { ProcessChunk(bytes, length); }
    const char* GetTermName() override { return ""; }

    void StartWriteThread();
    // Stand-alone write thread: reads the pipe in chunks of up to 50 bytes (one
    // byte, then what else is waiting) and processes each under the screen
    // mutex until the terminal stops or the pipe is lost; the running flag is
    // then cleared.
    void WriteLoop();
    // The bare engine's walk over one chunk. A sequence cut by the chunk's
    // end goes on in the next.
    void ProcessChunk(const unsigned char* chunk, unsigned length);
    // True while no sequence or string is half read.
    bool BetweenSequences() const { return parser_.CurrentState() == ecma48::Parser::State::Ground; }

    // The bare engine's control characters: BEL, BS, LF (same column), CR.
    void ProcessControl(unsigned char c);
    // One of the table's commands, by the sequence's final byte; 0 when the
    // dialect has none for it. line and column come in as the cursor's and
    // go out as where the cursor is to be placed.
    int ProcessANSUB(const ecma48::Sequence& sequence, int& line, int& column);
    // The parameter text as two numbers (";"-separated; an empty field is
    // MissingParameter).
    void ParseEscapeSequenceData(const unsigned char* params, int& first, int& second);
    // values needs room for MaxAttributeValues + 1 entries (index 0 unused).
    int FlexiParseEscapeSequenceData(const unsigned char* params, int* values);
    void ProcessDsp(const unsigned char* text, unsigned int length);
    // ESC followed by text, sent to the host in one write.
    void ReportToHost(char* text);

    void SetAnsubEmulationMode(int mode);
    void SetWrapAroundMode(unsigned int mode);
    void SetMaxLine(int line);
    int MaxLine();

    // Reads a number like atoi, saturating at +-NumberLimit; stops at the
    // first character that is not a digit.
    static int ReadNumber(const unsigned char* text);

    Thread* writeThread = nullptr;
    // 0 when construction made all the terminal needs; ERROR_NOT_ENOUGH_MEMORY
    // when its pipe, an event semaphore or its write thread could not be made.
    unsigned long rc = 0;
    int constructionMode;
    int emulationMode = 0;
    unsigned int wrapAroundMode = 0;
    bool ansiColours = false;  // dialect 0 shows SGR's colours

protected:
    Terminal& terminal_;
    ecma48::Parser parser_;

    // The colour that SGR 0 (and 39 or 49) go back to where colours show:
    // white on black here.
    virtual unsigned PlainColour(bool foreground) const;

    // The cursor as 1-based line and column, and the way back.
    void CursorToLineColumn(int& line, int& column);
    void MoveToLineColumn(int line, int column);
    // Column 0 of the next row down, scrolling the buffer on the bottom row.
    void NewLine();

private:
    class Events;
    // One command of the table: the sequence, and the cursor's line and
    // column to change.
    using AnsiCommand = void (ANSUBTerm::*)(const ecma48::Sequence&, int& line, int& column);
    // By final byte, 0x40-0x7E.
    using AnsiCommandTable = std::array<AnsiCommand, 63>;

    // The commands.
    void CursorUp(const ecma48::Sequence& s, int& line, int& column);
    void CursorDown(const ecma48::Sequence& s, int& line, int& column);
    void CursorForward(const ecma48::Sequence& s, int& line, int& column);
    void CursorBackward(const ecma48::Sequence& s, int& line, int& column);
    void CursorAddress(const ecma48::Sequence& s, int& line, int& column);
    void EraseInScreen(const ecma48::Sequence& s, int& line, int& column);
    void EraseInLine(const ecma48::Sequence& s, int& line, int& column);
    void CharacterAttributes(const ecma48::Sequence& s, int& line, int& column);
    void DeviceStatusReport(const ecma48::Sequence& s, int& line, int& column);
    static constexpr AnsiCommandTable BuildCommands(bool reports);
    static const AnsiCommandTable kCommands[2];  // dialect 0, dialect 100

    bool ShowsColours() const;
    void ApplyAttribute(int value);
    // A colour of dialect 0 under ansiColours; false for any other value.
    bool ApplyAnsiColour(int value);
    void ApplyExtendedColour(const ExtendedColour& colour);
};
