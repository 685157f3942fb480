// Message boxes: a text, a title, buttons and an icon chosen by MB_* style
// bits (styles.h); modal, returning the MBID_* of the button pressed.
#pragma once

#include "window/types.h"

namespace winlib {

// MBID_ERROR when no box can be shown (no application).
unsigned long MessageBox(HWND parent, HWND owner, const char* text, const char* title, unsigned long helpId,
                         unsigned long style);

}  // namespace winlib
