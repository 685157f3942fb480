/*
 * Cuts program output into lines and keeps the state of the file under way, passing changes on to
 * the observer. Take hands each finished line to the derived reader's Line, which is expected to
 * answer through StartFile, SetSize, SetBytes and the other setters. StartFile has to come first,
 * because size and byte reports are ignored while no file is named or after EndFiles. Counters are
 * kept in 64 bits and narrowed only when the observer is told.
 */
#include "xfer/external/progress_reader.h"

#include <algorithm>
#include <limits>

namespace xfer_external {

namespace {

constexpr std::size_t kLongestName = 255;

// Values past 32 bits stick at 4294967295 instead of wrapping round to a small number.
uint32_t Clamped(std::uint64_t value) {
    return static_cast<uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// The last part of a path, without control characters.
std::string ShownName(std::string_view name) {
    if (const std::size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string shown;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) continue;
        if (shown.size() == kLongestName) break;
        shown += c;
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

}  // namespace

void ProgressReader::Take(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        // The line so far decides whether a CR ends it. For CR LF the CR normally ends the line,
        // and the LF then finds an empty one, which is not passed on.
        const bool ends = c == '\n' || (c == '\r' && !RunsToLineFeed(line_));
        if (ends) {
            if (!overlong_ && !line_.empty()) Line(line_);
            line_.clear();
            overlong_ = false;
            continue;
        }
        // A CR that gets this far lies inside a name and is dropped from it. An overlong line is
        // skipped up to its end.
        if (c == '\r' || overlong_) continue;
        // A line of exactly 1024 characters is still kept; the next character discards all of it,
        // so no reader sees a truncated line.
        if (line_.size() == kLongestLine) {
            overlong_ = true;
            line_.clear();
            continue;
        }
        line_ += c;
    }
}

void ProgressReader::StartFile(std::string_view name) {
    std::string shown = ShownName(name);
    if (shown.empty()) return;
    // This must precede the reset of bytes_ below. After a file of 500 bytes, 200 bytes of the
    // next one are reported as 700 in total.
    earlierFiles_ += bytes_;
    ended_ = false;
    failure_.clear();
    file_ = std::move(shown);
    size_ = bytes_ = cps_ = 0;
    secondsLeft_ = -1;
    TellFile();
}

void ProgressReader::SetError(std::string_view line) {
    // The first error that leaves any text is kept until a file starts, which clears it.
    if (!file_.empty() || !failure_.empty()) return;
    for (char c : line.substr(0, kLongestName))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) failure_ += c;
}

void ProgressReader::SetSize(std::uint64_t size) {
    // Programs may repeat the size on every progress line; an unchanged one does not announce the
    // file again.
    if (file_.empty() || ended_ || size == size_) return;
    size_ = size;
    TellFile();
    if (bytes_ != 0) TellProgress();
}

void ProgressReader::SetBytes(std::uint64_t bytes, std::uint64_t cps, long secondsLeft) {
    if (file_.empty() || ended_) return;
    bytes_ = size_ != 0 ? std::min(bytes, size_) : bytes;
    cps_ = cps;
    // bytes_ is already capped at size_, so the subtraction cannot wrap. With size 10000, 4000
    // bytes done and a rate of 1600, the result is 3 seconds, rounded down.
    if (secondsLeft < 0 && size_ != 0 && cps != 0) secondsLeft = static_cast<long>((size_ - bytes_) / cps);
    secondsLeft_ = secondsLeft;
    TellProgress();
}

void ProgressReader::TellFile() {
    if (observer_ == nullptr) return;
    const std::string sizeText = size_ != 0 ? std::to_string(size_) : "";
    observer_->FileStarted(file_.c_str(), sizeText.c_str(), Clamped(size_));
}

void ProgressReader::TellProgress() {
    if (observer_ == nullptr) return;
    observer_->Progress(TransferProgress{Clamped(size_), Clamped(bytes_), Clamped(earlierFiles_ + bytes_),
                                         Clamped(cps_), secondsLeft_, 0});
}

namespace progress_text {

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool Skip(std::string_view& text, std::string_view word) {
    // Work goes on in a copy, so a failed match leaves the caller's text with its blanks still in
    // front.
    std::string_view rest = text;
    SkipBlanks(rest);
    if (rest.substr(0, word.size()) != word) return false;
    rest.remove_prefix(word.size());
    text = rest;
    return true;
}

bool Number(std::string_view& text, std::uint64_t& value) {
    std::string_view rest = text;
    SkipBlanks(rest);
    std::size_t digits = 0;
    std::uint64_t number = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        // Eighteen digits always fit in 64 bits, so the multiplication below cannot overflow. A
        // nineteenth digit fails the whole number, leaving text and value untouched.
        if (digits == 18) return false;
        number = number * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
        ++digits;
    }
    if (digits == 0) return false;
    value = number;
    text = rest.substr(digits);
    return true;
}

}  // namespace progress_text

}  // namespace xfer_external
