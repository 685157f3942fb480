// What a text-mode terminal shows of a running file transfer: the host's
// latest TM_TRANSFER_STATUS as a framed box (protocol, file, size, bytes
// done with a bar, rate, time left, errors, the last message, "Esc aborts"),
// and after TM_TRANSFER_ENDED the line that tells what became of each file,
// kept until a key or a few seconds. The host's records tell it and the
// keyboard loop closes it, both on the terminal's one thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "shared/transfer_records.h"
#include "vio/cell_canvas.h"

class TransferStatusBox {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kEndShown = std::chrono::seconds(5);
    // Shows the box as drawn, or takes it off the screen (null).
    using Presenter = std::function<void(const CellCanvas*)>;

    explicit TransferStatusBox(Presenter present) : present_(std::move(present)) {}

    void Update(const transfer_records::TransferStatusRecord& status);
    void End(bool completed, const std::string& line, Clock::time_point now);
    // Closes an ended box at a key; true when it did.
    bool CloseAtKey();
    // Closes an ended box once it has been shown long enough; true when it did.
    bool CloseIfDue(Clock::time_point now);
    // Shown, and the transfer has not ended.
    bool Running() const;

private:
    CellCanvas Draw() const;
    void Present();
    void CloseLocked();

    const Presenter present_;
    std::optional<transfer_records::TransferStatusRecord> status_;
    bool shown_ = false;
    std::optional<std::string> ended_;  // the final line, once the transfer has ended
    bool completed_ = false;
    Clock::time_point closeAt_{};
};

// "1:05", "2:03:09"; "unknown" for a negative count.
std::string TimeLeftText(std::int64_t seconds);
