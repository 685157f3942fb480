// VIOTerm's status line: the online time, kept by the loop's timer.
#include <cstdlib>
#include <string>
#include <strings.h>

#include "tterm/vio/vio_term.h"

namespace {

constexpr unsigned long kClockTickMs = 1000;

}  // namespace

bool VIOTerm::StatusLineWanted() {
    const char* setting = std::getenv("KALTRIX_STATUS_LINE");
    return setting && strcasecmp(setting, "on") == 0;
}

void VIOTerm::ShowStatusLine(bool on) {
    statusLine_ = on;
    if (!on) {
        VioSetTimer(0, {}, 0);
        VioSetStatusLine(nullptr);
        return;
    }
    DrawStatusLine();
    // Ticks just after the clock's seconds turn, so the field turns with them.
    if (online_.Online())
        VioSetTimer(kClockTickMs, [this] { DrawStatusLine(); },
                    static_cast<unsigned long>(online_.MillisecondsToNextSecond()));
}

void VIOTerm::HangUpClock(const std::string& notice) {
    online_.HangUp();
    closedNotice_ = notice;
    VioSetTimer(0, {}, 0);
    DrawStatusLine();
}

void VIOTerm::DrawStatusLine() {
    if (!statusLine_) return;
    const std::string prefix = KbdCommandPrefixName();
    const std::string line = " " + online_.Text() + " | " +
                             (closedNotice_.empty() ? GetFrontEndName() + std::string(" | ") + prefix + " h help, " +
                                                          prefix + " i hides this line"
                                                    : closedNotice_);
    VioSetStatusLine(line.c_str());
}
