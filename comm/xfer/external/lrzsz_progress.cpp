/*
 * Recognises lrzsz's output by its opening words and reports files, sizes and byte counts through
 * the ProgressReader calls. Name lines are tried first, then the XMODEM offer, then the two kinds
 * of count line; other lines change nothing.
 */
#include "xfer/external/lrzsz_progress.h"

namespace xfer_external {

namespace {

using progress_text::Number;
using progress_text::Skip;
using progress_text::SkipBlanks;

constexpr std::string_view kNamePrefixes[] = {"Sending: ", "Receiving: ", "rx: ready to receive "};
constexpr std::string_view kXmodemOffer = "Sending ";
constexpr std::string_view kXmodemOfferEnd = " blocks: Give your local XMODEM receive command now.";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "Bytes Sent:N[/SIZE] BPS:R [ETA MM:SS]" after its first words.
bool ReadCounts(std::string_view rest, std::uint64_t& bytes, std::uint64_t& size, std::uint64_t& bps,
                long& secondsLeft) {
    // Size 0 and secondsLeft -1 mean not told. The size and ETA may be absent, but a slash without
    // a number after it, or a missing BPS, rejects the line.
    size = 0;
    secondsLeft = -1;
    if (!Number(rest, bytes)) return false;
    if (Skip(rest, "/") && !Number(rest, size)) return false;
    if (!Skip(rest, "BPS:") || !Number(rest, bps)) return false;
    std::uint64_t minutes = 0, seconds = 0;
    // An ETA of 02:05 gives 125 seconds. The bound on minutes keeps the product small; beyond it
    // the time stays -1.
    if (Skip(rest, "ETA") && Number(rest, minutes) && Skip(rest, ":") && Number(rest, seconds) &&
        minutes < 1000000)
        secondsLeft = static_cast<long>(minutes * 60 + seconds);
    SkipBlanks(rest);
    return true;
}

}  // namespace

// Shares the prefix table with Line, so a prefix added there is handled in both places.
bool LrzszProgress::RunsToLineFeed(std::string_view start) const {
    for (std::string_view prefix : kNamePrefixes)
        if (StartsWith(start, prefix)) return true;
    return false;
}

void LrzszProgress::Line(std::string_view line) {
    SkipBlanks(line);
    for (std::string_view prefix : kNamePrefixes) {
        if (!StartsWith(line, prefix)) continue;
        // sb ends its batch with a name line without a name.
        if (line.size() == prefix.size()) return EndFiles();
        return StartFile(line.substr(prefix.size()));
    }
    if (StartsWith(line, kXmodemOffer) && line.size() > kXmodemOfferEnd.size() &&
        line.substr(line.size() - kXmodemOfferEnd.size()) == kXmodemOfferEnd) {
        std::string_view offer = line.substr(kXmodemOffer.size(), line.size() - kXmodemOffer.size());
        // The last comma is the one before the block count, so a name with commas survives: "a, b,
        // 312 blocks: ..." gives "a, b".
        const std::size_t comma = offer.rfind(", ");
        if (comma != std::string_view::npos) StartFile(offer.substr(0, comma));
        return;
    }
    std::string_view rest = line;
    if (Skip(rest, "Bytes Sent:") || Skip(rest, "Bytes received:")) {
        std::uint64_t bytes = 0, size = 0, bps = 0;
        long secondsLeft = -1;
        if (!ReadCounts(rest, bytes, size, bps, secondsLeft)) return;
        // A line without a size must not overwrite one learned earlier.
        if (size != 0) SetSize(size);
        SetBytes(bytes, bps, secondsLeft);
        return;
    }
    std::uint64_t sectors = 0;
    // 18 sectors make 2304 bytes. The limit of 2^40 keeps the multiplication from overflowing, and
    // Cps() is passed because this line tells no speed.
    if ((Skip(rest, "Xmodem sectors/kbytes sent:") || Skip(rest, "Ymodem sectors/kbytes sent:")) &&
        Number(rest, sectors) && Skip(rest, "/") && sectors < (std::uint64_t{1} << 40))
        SetBytes(sectors * 128, Cps());
}

}  // namespace xfer_external
