// The notebook control's messages (the control itself is registered with the
// standard controls, class WC_NOTEBOOK): pages with a tab each, one shown at
// a time, the keyboard on its first control. A page is a window made as the
// notebook's child (a settings dialog whose parent is the notebook) and then
// inserted; destroying the page's window takes its tab away.
#pragma once

#include "window/types.h"

namespace winlib {

inline constexpr const char* WC_NOTEBOOK = "#40";

enum : unsigned long {
    BKM_INSERTPAGE =
        0x0355,  // mp1 the page's window, mp2 const char* tab text; returns its index, -1: refused
    BKM_TURNTOPAGE = 0x0356,      // mp1 index; returns 1 when shown
    BKM_QUERYPAGECOUNT = 0x0357,  // returns the number of pages
    BKM_QUERYTOPPAGE = 0x0358,    // returns the index of the page shown, -1 for none
};

}  // namespace winlib
