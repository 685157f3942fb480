/*
 * Sorts a line of kermit's display into error, size, byte count or file name and passes it to the
 * ProgressReader calls.
 */
#include "xfer/external/kermit_progress.h"

namespace xfer_external {

namespace {

using progress_text::Number;
using progress_text::Skip;
using progress_text::SkipBlanks;

constexpr std::string_view kArrow = " => ";

}  // namespace

void KermitProgress::Line(std::string_view line) {
    const std::size_t arrow = line.find(kArrow);
    // A sender's name may start with "?" too.
    if (line.front() == '?' && arrow == std::string_view::npos) return SetError(line.substr(1));
    std::string_view rest = line;
    std::uint64_t size = 0;
    if (Skip(rest, "Size:")) {
        // "Size: unknown" has no number, so no size is set.
        if (Number(rest, size) && Skip(rest, ",")) SetSize(size);
        return;
    }
    std::uint64_t bytes = 0, percent = 0, cps = 0, packet = 0;
    if (Number(rest, bytes) && Number(rest, percent) && Skip(rest, "%") && Number(rest, cps) &&
        Number(rest, packet) && percent <= 100) {
        SkipBlanks(rest);
        // Four numbers followed by other text are not taken as progress.
        if (rest.empty() || rest.front() == '[') SetBytes(bytes, cps);
        return;
    }
    if (arrow == std::string_view::npos || arrow == 0) return;
    std::string_view name = line.substr(arrow + kArrow.size());
    // "a => b => /far/b" yields "b"; without a second arrow the whole remainder is kept.
    name = name.substr(0, name.find(kArrow));
    StartFile(name);
}

}  // namespace xfer_external
