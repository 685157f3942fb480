// Text for slow equipment, paced as the user asks (--char-delay MS after each
// character, --line-delay MS more after each CR or LF): a device without flow
// control that loses characters of a paste gets them one at a time. Without
// delays nothing waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace host {

class OutputPacing {
public:
    using Clock = std::chrono::steady_clock;

    OutputPacing() = default;
    OutputPacing(std::chrono::milliseconds charDelay, std::chrono::milliseconds lineDelay)
        : charDelay_(charDelay), lineDelay_(lineDelay) {}

    bool Paced() const { return charDelay_.count() > 0 || lineDelay_.count() > 0; }
    // How many of the waiting bytes may be written now: all of them when not
    // paced, else one once its time has come, else none.
    std::size_t Allowed(std::string_view waiting, Clock::time_point now) const {
        if (!Paced()) return waiting.size();
        return !waiting.empty() && now >= next_ ? 1 : 0;
    }
    // After `sent` went to the line at `now`.
    void Sent(std::string_view sent, Clock::time_point now) {
        if (!Paced() || sent.empty()) return;
        const char last = sent.back();
        next_ = now + charDelay_ + (last == '\r' || last == '\n' ? lineDelay_ : std::chrono::milliseconds(0));
    }
    // When the next byte may go.
    Clock::time_point Next() const { return next_; }

private:
    std::chrono::milliseconds charDelay_{0};
    std::chrono::milliseconds lineDelay_{0};
    Clock::time_point next_{};
};

}  // namespace host
