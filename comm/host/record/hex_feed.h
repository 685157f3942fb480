// The hex view's feed: while the terminal shows its hex view (TM_HEX_VIEW),
// the line's bytes in both directions go to it as TM_HEX_RECEIVED and
// TM_HEX_SENT records, each with the local time of day it was seen. The
// view is a view: when the message pipe has much waiting already, bytes are
// counted instead of sent, and TM_HEX_SKIPPED tells how many were left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "shared/term_messages.h"

namespace host {

class HexFeed {
public:
    // Queues a record for the terminal; false when there is no room for it now.
    using Send = std::function<bool(const PipeMessage& record)>;

    explicit HexFeed(Send send) : send_(std::move(send)) {}

    void Enable(bool on);
    bool Enabled() const { return on_; }
    void Received(std::string_view bytes) { Feed(TM_HEX_RECEIVED, bytes); }
    void Sent(std::string_view bytes) { Feed(TM_HEX_SENT, bytes); }

    // Milliseconds since the local midnight.
    static std::uint32_t TimeOfDay();

private:
    void Feed(std::uint32_t code, std::string_view bytes);
    bool TellSkipped();

    Send send_;
    bool on_ = false;
    std::uint32_t skippedReceived_ = 0, skippedSent_ = 0;
};

}  // namespace host
