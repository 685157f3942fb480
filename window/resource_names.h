// Inside the framework: the numbers of menu, dialog and accelerator
// templates. The resource compiler keeps names it does not know as words
// ("WS_VISIBLE|BS_DEFAULT"); they are resolved here by the names of
// styles.h, messages.h and the template keywords' own flags.
#pragma once

#include "corelib/resource.h"

namespace winlib {

// Argument `index` of `item` as a number: a number as it is, a word as the
// or of its '|'-joined names and decimal numbers. A name it does not know
// counts 0 and is reported once on standard error. `fallback` when missing.
long TemplateNumber(const corelib::ResourceItem& item, unsigned index, long fallback = 0);

// Menu item styles and attributes, accelerator flags.
enum : unsigned long {
    MIS_TEXT = 0x0001,
    MIS_SUBMENU = 0x0010,
    MIS_SEPARATOR = 0x0004,
    MIS_BREAK = 0x0400,
    AF_CHAR = 0x0001,
    AF_VIRTUALKEY = 0x0002,
    AF_SCANCODE = 0x0004,
    AF_SHIFT = 0x0008,
    AF_CONTROL = 0x0010,
    AF_ALT = 0x0020,
};

}  // namespace winlib
