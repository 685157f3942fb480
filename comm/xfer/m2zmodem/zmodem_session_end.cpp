/*
 * Scans a program's output byte by byte for the marks that end a Zmodem session, carrying the last
 * bytes over between calls, so that a mark cut between two reads is still found.
 */
#include "xfer/m2zmodem/zmodem_session_end.h"

namespace m2zmodem {

namespace {

// A hex header's start, type 08 (ZFIN).
constexpr std::string_view kZfinStart =
    "\x18"
    "B08";

// Keeps the last `size` bytes seen in `recent`; true when they are `wanted`.
bool Ends(std::string& recent, char c, std::string_view wanted) {
    recent += c;
    if (recent.size() > wanted.size()) recent.erase(0, recent.size() - wanted.size());
    return recent == wanted;
}

}  // namespace

std::size_t ZfinWatch::Pass(const char* data, std::size_t length) {
    if (sent_) return 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (inZfin_) {
            // The line end may come with its high bit set (0x0a | 0x80 = 0x8a). It still goes to
            // the line, hence i + 1: found at index 5, it lets 6 bytes pass.
            if (c == '\n' || c == '\x8a') {
                sent_ = true;
                return i + 1;
            }
            continue;
        }
        inZfin_ = Ends(recent_, c, kZfinStart);
    }
    return length;
}

std::size_t OverAndOutWatch::Pass(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length && !over_; ++i) {
        if (!finSent_) {
            if (Ends(recent_, data[i], kZfinStart)) {
                finSent_ = true;
                recent_.clear();
            }
        } else {
            over_ = Ends(recent_, data[i], "OO");
        }
    }
    return length;
}

}  // namespace m2zmodem
