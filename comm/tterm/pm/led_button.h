// ledctl: "LEDButtonClass", a lamp with a caption that is off or on. An
// owner drives it like a check box the user cannot click: BM_SETCHECK with
// 1 or 0. LEDMSG_QUERYPREFERREDSIZE fills the cx and cy of an SWP with the
// size that shows the lamp and the caption.
//
// Window style: the low three bits choose the colour set (0 green, 1 red,
// 2 amber; others act as 0); LEDS_CAPTIONBELOW puts the caption under the
// lamp instead of to its right. The caption is drawn in the window's font
// (set it with a presentation font) and its text colour.
//
// Window data: the state (u16) at offset 0 and, at offset 4, the pointer to
// the caption (a heap string, or null). Pointers are native here, so the
// data is 4 + sizeof(void*) bytes.
#pragma once

#include "window/types.h"

namespace ledctl {

inline constexpr const char* LEDButtonClass = "LEDButtonClass";
inline constexpr unsigned long LEDMSG_QUERYPREFERREDSIZE = 0x1001;
inline constexpr unsigned long LEDS_CAPTIONBELOW = 0x10;
inline constexpr unsigned long LEDS_COLOURSET = 0x07;

inline constexpr unsigned long kStateOffset = 0;
inline constexpr unsigned long kCaptionOffset = 4;
inline constexpr unsigned long kWindowDataSize = 4 + sizeof(void*);
inline constexpr int kLampSize = 15;

}  // namespace ledctl

// Registers the class for the anchor block; returns 1 (0 when the framework
// refuses the class).
unsigned long InstallLED(unsigned long hab);
