// The hex view's feed: while the terminal shows its hex view (TM_HEX_VIEW),
// the line's bytes in both directions go to it as TM_HEX_RECEIVED and
// TM_HEX_SENT records, each with the local time of day it was seen. Records
// the message pipe has no room for yet (it is busy, or the terminal is not
// connected yet) wait here, up to PendingLimit bytes; the view is a view:
// past that, bytes are counted instead, and TM_HEX_SKIPPED tells how many
// were left out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "shared/term_messages.h"

namespace host {

class HexFeed {
public:
    // Queues a record for the terminal; false when there is no room for it now.
    using Send = std::function<bool(const PipeMessage& record)>;

    static constexpr std::size_t PendingLimit = 64 << 10;

    explicit HexFeed(Send send) : send_(std::move(send)) {}

    void Enable(bool on);
    bool Enabled() const { return on_; }
    void Received(std::string_view bytes) { Feed(TM_HEX_RECEIVED, bytes); }
    void Sent(std::string_view bytes) { Feed(TM_HEX_SENT, bytes); }
    // Sends what waits, as far as there is room; on every turn of the session's loop.
    void Flush();

    // Milliseconds since the local midnight.
    static std::uint32_t TimeOfDay();

private:
    void Feed(std::uint32_t code, std::string_view bytes);
    // Sends the record, or has it wait; false when there is no room for it at all.
    bool Offer(const PipeMessage& record, std::size_t bytes);

    Send send_;
    bool on_ = false;
    std::deque<PipeMessage> pending_;
    std::size_t pendingBytes_ = 0;
    std::uint32_t skippedReceived_ = 0, skippedSent_ = 0;
};

}  // namespace host
