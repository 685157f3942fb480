// The slider control's messages, styles and owner-draw record (the control
// itself is registered with the standard controls, class WC_SLIDER).
#pragma once

#include "window/types.h"

namespace winlib {

class PresentationSpace;

// Styles.
enum : unsigned long { SLS_OWNERDRAW = 0x0040, SLS_READONLY = 0x0080, SLS_RIBBONSTRIP = 0x0100 };

enum : unsigned long {
    WM_DRAWITEM = 0x0037,  // to the owner: mp1 (control id, 0), mp2 OwnerItem*; non-zero: drawn

    SLM_QUERYSLIDERINFO = 0x036C,  // mp1 (SMA_SLIDERARMPOSITION, SMA_RANGEVALUE); returns the arm's pixels
    SLM_QUERYTICKPOS = 0x036D,     // mp1 tick; returns (x, y) of the tick in the slider, 0 for none
    SLM_SETSCALETEXT = 0x0370,     // mp1 tick, mp2 const char*
    SLM_SETSLIDERINFO = 0x0371,    // mp1 (SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), mp2 pixels from tick 0
    SLM_SETTICKSIZE = 0x0372,      // mp1 (tick or SMA_SETALLTICKS, length in pixels)
};

enum : unsigned short {
    SMA_SLIDERARMPOSITION = 1,
    SMA_RANGEVALUE = 0,
    SMA_SETALLTICKS = 0xFFFF,
};

// Parts of a slider an owner may draw.
enum : unsigned long { SDA_RIBBONSTRIP = 1 };

// What WM_DRAWITEM hands the owner: the part to draw and where, in the
// control's presentation space (bottom-left coordinates of the control).
struct OwnerItem {
    HWND hwnd;
    PresentationSpace* ps;
    Rect rclItem;
    unsigned long idItem;
};

}  // namespace winlib
