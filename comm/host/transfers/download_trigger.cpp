/*
 * Reads a binary table into triggers and matches them against a stream byte by byte. TriggerWatch
 * keeps one number per trigger, the length of it that the stream's end already matches, and
 * Advance moves that number on. A trigger cut across two Scan calls is therefore found without
 * keeping old data.
 */
#include "host/transfers/download_trigger.h"

#include <cstdint>
#include <cstring>

namespace host {

namespace {

// The longest prefix of `pattern` that ends `pattern[0, matched) + next`.
std::size_t Advance(const std::string& pattern, std::size_t matched, char next) {
    if (matched < pattern.size() && pattern[matched] == next) return matched + 1;
    std::string_view seen(pattern.data(), matched);
    // Shorter prefixes are tried, longest first. With "**\x18B00" and 2 matched, a third * gives k
    // = 2, so "***\x18B00" is still found.
    for (std::size_t k = matched; k > 0; --k) {
        if (pattern[k - 1] != next) continue;
        if (seen.substr(matched - (k - 1)) == std::string_view(pattern.data(), k - 1)) return k;
    }
    return 0;
}

std::string UpToZero(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

bool TakeWord(std::string_view& table, std::uint32_t& value) {
    if (table.size() < 4) return false;
    value = 0;
    // The bytes 02 01 00 00 give 258. The cast to unsigned char keeps a byte of 0x80 or more from
    // being sign-extended over the higher bits.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(table[i])) << (8 * i);
    table.remove_prefix(4);
    return true;
}

}  // namespace

std::vector<DownloadTrigger> DefaultDownloadTriggers() {
    // The literal is split because \x takes in every hex digit that follows, and B00 would become
    // part of the escape.
    return {{"ZModem Receive",
             "**\x18"
             "B00"}};
}

std::optional<std::vector<DownloadTrigger>> ParseAutoDownloadTable(std::string_view table,
                                                                   std::string& error) {
    std::vector<DownloadTrigger> triggers;
    std::uint32_t count = 0;
    if (!TakeWord(table, count)) {
        error = "the table has no entry count";
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0, triggerLength = 0;
        // The lengths are added in 64 bits, as two large ones could wrap to a small sum in 32 and
        // pass the check.
        if (!TakeWord(table, nameLength) || !TakeWord(table, triggerLength) ||
            table.size() < static_cast<std::uint64_t>(nameLength) + triggerLength) {
            error = "entry " + std::to_string(i + 1) + " of " + std::to_string(count) + " is cut off";
            return std::nullopt;
        }
        DownloadTrigger entry{UpToZero(table.substr(0, nameLength)),
                              UpToZero(table.substr(nameLength, triggerLength))};
        table.remove_prefix(nameLength + triggerLength);
        // A trigger without bytes would count as complete at whatever byte comes next.
        if (!entry.bytes.empty()) triggers.push_back(std::move(entry));
    }
    if (!table.empty()) {
        error = std::to_string(table.size()) + " bytes follow the last entry";
        return std::nullopt;
    }
    return triggers;
}

TriggerWatch::TriggerWatch(std::vector<DownloadTrigger> triggers)
    : triggers_(std::move(triggers)), matched_(triggers_.size(), 0) {}

std::optional<TriggerWatch::Hit> TriggerWatch::Scan(std::string_view data) {
    for (std::size_t at = 0; at < data.size(); ++at) {
        for (std::size_t t = 0; t < triggers_.size(); ++t) {
            matched_[t] = Advance(triggers_[t].bytes, matched_[t], data[at]);
            if (matched_[t] == triggers_[t].bytes.size()) {
                Reset();
                // The offset counts within this call's data even if the match began in an earlier
                // one. Bytes past it have not been looked at, and the pointer leads into
                // triggers_, so it must not outlive the watch.
                return Hit{at + 1, &triggers_[t]};
            }
        }
    }
    return std::nullopt;
}

void TriggerWatch::Reset() { std::fill(matched_.begin(), matched_.end(), 0); }

}  // namespace host
