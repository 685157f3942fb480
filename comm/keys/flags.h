// FLAGS: the 16-bit key-state word. A front end fills one per keystroke, each
// field 0 or 1; a key statement stores a pattern in the same layout, where a
// field of 2 matches either state and 3 marks a statement that a virtual key
// triggers. Bits 0-1 Shift, 2-3 Cntrl, 4-5 Alt, 6-7 AsciiValid, 8-9 ScanValid.
#pragma once

struct FLAGS {
    unsigned short Shift : 2 = 0;
    unsigned short Cntrl : 2 = 0;
    unsigned short Alt : 2 = 0;
    unsigned short AsciiValid : 2 = 0;  // the keystroke carries a character
    unsigned short ScanValid : 2 = 0;   // the keystroke carries a scan code
    unsigned short unused : 6 = 0;
};
static_assert(sizeof(FLAGS) == 2, "FLAGS is stored as one 16-bit word");
