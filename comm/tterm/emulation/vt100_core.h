// The VT100 machinery that both line emulations share: the event-driven
// write loop over the data pipe, the walk over a block of received bytes,
// control characters, escape-sequence collection by class, printable text
// with the deferred line wrap, margins, tab stops, modes and character sets.
// VT100Term and ASNIbbsTerm derive from it and give each completed sequence
// its meaning in their own dialect.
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
#include <vector>

#include "corelib/thread.h"
#include "tterm/emulation/ansub_term.h"

class VT100Core : public ANSUBTerm {
public:
    static constexpr unsigned BlockSize = 800;    // bytes read from the pipe at a time
    static constexpr unsigned TabLineSize = 133;  // "X" and columns 1-132
    static constexpr unsigned long WriteThreadStack = 16384;

    // Mode numbers of SetMode, ResetMode and GetModeStatus.
    enum { DECCKM = 0, DECANM = 1, DECCOLM = 2, DECOM = 3, LNM = 4, DECSCNM = 5, ModeCount = 6 };
    // Character sets.
    enum { UnitedKingdom = 1, Ascii = 2, SpecialGraphics = 3, AlternateRom = 4, AlternateRomGraphics = 5 };

    // Creates the data pipe client (not opened), the write thread (not
    // started) and the three event semaphores, all posted; the process ends
    // with exit code 1 when any of them cannot be made.
    VT100Core(int mode, ScreenSize& visible, ScreenSize& total);
    ~VT100Core() override;

    void StartWriteThread();
    // Stops the terminal, wakes the write thread and waits for its own. The
    // most-derived class calls it first in its destructor, so that the loop
    // never runs on a half-destroyed object.
    void StopWriteThread();
    // Installs another thread as the write thread; returns the previous one,
    // which this object keeps owning when it is its own.
    Thread* ReplaceWriteThread(Thread* thread);
    void AttachSemToIO();
    Thread* GetWriteThread() override;

    // The write thread's body: waits for the pipe event and then for the
    // output gate (reset = paused by the front end), reads what the pipe
    // holds in blocks and walks each under the screen mutex, until the
    // terminal stops or the pipe closes.
    void WriteLoop();
    // The walk over one block of received bytes; sequences and pending wraps
    // carry over to the next block.
    void WriteBlock(const unsigned char* block, unsigned length);

    void ProcessControl(unsigned char c, unsigned int* escState);
    void ProcessPotentialVT100escape(unsigned char c, unsigned int* escState);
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

    void Initialize_CharSetRemap();
    void RemapString(char* text, int length);

    void SetNormalForegroundColorForDECSCNMReset(unsigned colour);
    void SetNormalBackgroundColorForDECSCNMReset(unsigned colour);

    // Keyboard LEDs 1-4; nothing here, the windowed front end shows them.
    virtual void SetLED(int led);
    virtual void ResetLED(int led);

    // Colours kept for the DECSCNM reset; the windowed front end reads them.
    unsigned normalForeground = 7;
    unsigned normalBackground = 0;
    unsigned bellLength = 250;

protected:
    // Escape classes, chosen by the character after ESC.
    enum class EscapeClass { None, Control, G0, G1, Line, CursorKey, Single };

    // One completed sequence: for Control the parameters are in
    // sequence.params and the final letter is final; for the others final is
    // the completing character. The handler places the cursor itself.
    virtual void CompleteSequence(EscapeClass kind, unsigned char final) = 0;
    // A mode flag changed through SetMode or ResetMode.
    virtual void ModeChanged(int mode, int value);

    // The cursor's absolute line and its column.
    int AbsoluteLine() const;
    int CursorColumn() const;
    // Under DECOM the line relative to the origin, else the absolute line.
    int RelativeLine() const;

    // Line feed: down one line, scrolling the region at its bottom margin and
    // stopping at the last line below it. Reverse index: the same upwards.
    void Index();
    void ReverseIndex();
    void CancelWrap() { wrapPending_ = false; }
    // Origin and maximum line from DECOM and the margins.
    void ApplyOrigin();
    // Reads the settings file, applies colours and bell length, and writes
    // its "MAPBYTE" entries into highByteTable.
    void ReadSettingsFile(const char* fileName, unsigned char* highByteTable);
    // Steps the walk back by one, so that the character just handed to the
    // sequence handler is taken again as text.
    void RereadAsText() { --walkPosition_; }
    // The table of printable characters 128-255: the Terminal's high-byte map
    // or one of the emulation's own.
    void UseHighByteTable(const unsigned char* table) { highTable_ = table; }
    int ActiveCharSet() const { return charSets_[shift_]; }

    struct SavedCursor {
        int line = 1, column = 1;
        int bold = 0, reverse = 0, underline = 0, blink = 0;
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

private:
    void ApplyMode(int mode, int value);
    void Wrap();
    void WriteRun(const unsigned char* text, unsigned length);
    // Waits for the pipe event; count = bytes to read, closed = the host
    // has gone. False when the terminal stops meanwhile.
    bool WaitForData(unsigned& count, bool& closed);
    void FinishSequence(unsigned int* escState);

    std::unique_ptr<MemberThread<VT100Core>> ownThread_;
    Thread* thread_ = nullptr;
    EscapeClass escapeClass_ = EscapeClass::None;
    bool wrapPending_ = false;
    unsigned walkPosition_ = 0;
    unsigned int escState_ = 0;
    const unsigned char* highTable_ = nullptr;
    std::vector<char> text_;  // a remapped piece of text, at most one row
    unsigned char block_[BlockSize];
};
