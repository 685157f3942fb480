/*
 * Cuts the line's bytes into records the message pipe can carry and sends each at once if nothing
 * waits, or queues it otherwise. When the queue has no room, the rest of that call's bytes are
 * only added to a count for their direction. Flush() empties the queue from the front and reports
 * the counts only once it is empty; Feed() calls it first, so older records go ahead of new ones.
 */
#include "host/record/hex_feed.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

namespace host {

namespace {

// Adds in 64 bits and stops at the largest 32-bit value, so a long overflow cannot wrap round to a
// small count.
void AddCapped(std::uint32_t& count, std::size_t more) {
    const std::uint64_t sum = static_cast<std::uint64_t>(count) + more;
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::uint32_t HexFeed::TimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<std::uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + millis);
}

void HexFeed::Enable(bool on) {
    on_ = on;
    skippedReceived_ = skippedSent_ = 0;
    pending_.clear();
    pendingBytes_ = 0;
}

void HexFeed::Flush() {
    while (!pending_.empty() && send_(pending_.front())) {
        pendingBytes_ -= pending_.front().p1;
        pending_.pop_front();
    }
    if (pending_.empty() && (skippedReceived_ || skippedSent_) &&
        send_(PipeMessage::Short(TM_HEX_SKIPPED, skippedReceived_, skippedSent_)))
        skippedReceived_ = skippedSent_ = 0;
}

bool HexFeed::Offer(const PipeMessage& record, std::size_t bytes) {
    if (pending_.empty() && !skippedReceived_ && !skippedSent_ && send_(record)) return true;
    if (pendingBytes_ + bytes > PendingLimit) return false;
    pending_.push_back(record);
    pendingBytes_ += bytes;
    return true;
}

void HexFeed::Feed(std::uint32_t code, std::string_view bytes) {
    if (!on_ || bytes.empty()) return;
    Flush();
    const std::uint32_t now = TimeOfDay();
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), PipeMessage::DataSize);
        if (!Offer(PipeMessage::Long(code, static_cast<std::uint32_t>(piece), now, bytes.data(), piece), piece)) break;
        bytes.remove_prefix(piece);
    }
    // Whatever the loop did not take is counted; after a full pass that is 0 bytes.
    AddCapped(code == TM_HEX_RECEIVED ? skippedReceived_ : skippedSent_, bytes.size());
}

}  // namespace host
