// ASNIbbsTerm: the ANSI terminal of bulletin-board hosts. It shares the VT100
// machinery (write loop, control characters, text with the deferred wrap,
// tabs, character sets) and gives meaning only to control sequences, in the
// ANSI engine's dialect 100: colours, a clearing that homes the cursor,
// position reports, save and restore of the position, and wrap-around.
// High bytes go through a table of its own, set by "ansibbs.ini".
#pragma once

#include "tterm/emulation/vt100_core.h"

class ASNIbbsTerm : public VT100Core {
public:
    // Reads "ansibbs.ini" (EmulationSettings::Read); leaves the model as it is.
    ASNIbbsTerm(int mode, ScreenSize& visible, ScreenSize& total);
    ~ASNIbbsTerm() override;

    const char* GetTermName() override;
    void GetInfoFromASNIbbsINI();

    // The absolute line and column only.
    void SaveCursor();
    void RestoreCursorPostion();

    unsigned char highBytes[128];  // characters 128-255, index = character - 128

protected:
    void CompleteSequence(EscapeClass kind, unsigned char final) override;
};
