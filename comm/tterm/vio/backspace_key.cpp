/*
 * Reduces a setting to one of two names, compared without regard to case, and picks the key's
 * bytes from it; a null or any other setting leaves the name empty, so the key map decides.
 */
#include "tterm/vio/backspace_key.h"

#include <cstdlib>
#include <strings.h>

#include "charset/scan_codes.h"

BackspaceKey::BackspaceKey(const char* setting) {
    if (setting && strcasecmp(setting, "DEL") == 0) name_ = "DEL";
    if (setting && strcasecmp(setting, "BS") == 0) name_ = "BS";
}

BackspaceKey BackspaceKey::FromEnvironment() { return BackspaceKey(std::getenv("KALTRIX_BACKSPACE")); }

std::string BackspaceKey::Override(unsigned char scanCode, const FLAGS& flags) const {
    if (name_.empty() || flags.Cntrl || flags.Alt) return "";
    if (scanCode == scan::Backspace && flags.AsciiValid) return name_ == "DEL" ? "\x7f" : "\x08";
    if (scanCode == scan::Delete && !flags.AsciiValid && !flags.Shift && name_ == "DEL") return "\x1b[3~";
    return "";
}
