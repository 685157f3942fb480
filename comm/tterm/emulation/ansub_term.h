// emuansi: the ANSI escape-sequence engine. It splits the host's byte stream
// into control characters, escape sequences and printable runs and turns them
// into Terminal operations; the VT100 and ANSI-BBS emulations derive from it
// and reuse its parsers, its sequence interpreter and its working values.
//
// Dialects: the emulation mode (0 under VT100, 100 under ANSI-BBS) is added to
// a sequence's final character and to each attribute parameter; the sum picks
// the action, so one table holds both dialects.
//
// Coordinates: the engine's line and column are 1-based from the top-left of
// the buffer (line = total rows - cursor row); they do not depend on where the
// front end's window shows the buffer.
//
// Bounds: a sequence holds at most 36 parameter characters. A longer one is
// marked as overflowed, collected without storing, and dropped without effect
// when its final letter arrives (the cursor stays). An attribute list reads at
// most 20 values; further fields are ignored. A number is read like atoi
// (leading blanks, a sign, digits) but saturates at 999999, so no field can
// overflow the arithmetic on lines and columns.
//
// Extended colours (38 and 48 with 5;n or 2;r;g;b, or their colon forms)
// are one attribute each: the nearest PC colour in dialect 100, nothing in
// dialect 0, which shows no colours; see extended_colour.h.
//
// Control strings (OSC, DCS, APC, PM, SOS) are consumed whole, up to their
// BEL or ST, whatever their length; see control_string.h.
#pragma once

#include "tterm/emulation/control_string.h"
#include "tterm/emulation/extended_colour.h"
#include "tterm/emulation/terminal.h"

class ANSUBTerm : public virtual Terminal {
public:
    static constexpr int MissingParameter = 9999;  // an empty field of a parameter list
    static constexpr int NumberLimit = 999999;     // larger numbers saturate here
    static constexpr int MaxAttributeValues = 20;
    static constexpr unsigned SequenceBufferSize = 40;
    static constexpr unsigned MaxParameterChars = 36;
    static constexpr unsigned ChunkSize = 50;

    // mode 1: stand-alone, with its own "CommPipe" client (opened here, with
    // the pipe event semaphore attached) and write thread (not started); any
    // other mode leaves both to the caller. What could not be made is told
    // in rc, which the program checks before it starts the terminal.
    ANSUBTerm(int mode, ScreenSize& visible, ScreenSize& total);
    // Stand-alone: stops the write thread (clearing the running flag and
    // closing the pipe) and waits for it.
    ~ANSUBTerm() override;

    void StartWriteThread();
    // Stand-alone write thread: reads the pipe in chunks of up to 50 bytes (one
    // byte, then what else is waiting) and processes each under the screen
    // mutex (after the output gate, when there is one) until the terminal
    // stops or the pipe is lost; the running flag is then cleared.
    void WriteLoop();
    // The walk over one chunk: control characters, sequence characters and
    // printable runs. The escape state carries over to the next chunk.
    void ProcessChunk(unsigned char* chunk, unsigned length, unsigned int* escState);

    void ProcessControl(unsigned char c, unsigned int* escState);
    void ProcessPotentialANSIescape(unsigned char c, unsigned int* escState);
    int ProcessANSUB(unsigned char* params, int& paramLen, unsigned char& final, int& line, int& column);
    void ParseEscapeSequenceData(unsigned char* params, int& first, int& second);
    // values needs room for MaxAttributeValues + 1 entries (index 0 unused).
    int FlexiParseEscapeSequenceData(unsigned char* params, int* values);
    void ProcessDsp(unsigned char* text, unsigned int length);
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

protected:
    // Working values of the sequence being collected, kept for the derived
    // emulations' own sequence handlers. buffer[p - 1] holds the character of
    // escape state p (buffer[1] = "[" for a control sequence), zero-terminated.
    struct Sequence {
        unsigned char buffer[SequenceBufferSize] = {};
        bool overflow = false;
        unsigned char params[SequenceBufferSize] = {};
        int paramLength = 0;
        unsigned char final = 0;
        int line = 0;
        int column = 0;
        int values[MaxAttributeValues + 1] = {};
    };
    Sequence sequence;
    // The control string being consumed, shared with the derived emulations'
    // block walks.
    ControlString controlString;

    // Stores c as the character of the next escape state. Returns false when
    // the sequence has no room for it: the sequence is then marked as
    // overflowed and the state stays where it is. A letter, which ends a
    // sequence, always fits.
    bool StoreSequenceChar(unsigned char c, unsigned int* escState);
    // The parameter characters of the sequence ending at escState (between
    // "[" and the final letter), copied into sequence.params.
    void TakeParameters(unsigned int escState);
    // The cursor as 1-based line and column, and the way back.
    void CursorToLineColumn(int& line, int& column);
    void MoveToLineColumn(int line, int column);
    // Column 0 of the next row down, scrolling the buffer on the bottom row.
    void NewLine();

private:
    void CursorAddress(unsigned char* params, int paramLen, int& line, int& column);
    void EraseInScreen(unsigned char* params, int paramLen, int& line, int& column);
    void EraseInLine(unsigned char* params, int paramLen);
    void CharacterAttributes(unsigned char* params, int paramLen);
    void ApplyAttribute(int value);
    void ApplyExtendedColour(const ExtendedColour& colour);
    void DeviceStatusReport(unsigned char* params, int paramLen);
};
