#include "tterm/pm/display_frame.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr auto kLongestWait = std::chrono::milliseconds(250);
}

void DisplayFrame::SetRepaintRequest(std::function<void()> request) {
    std::lock_guard lock(mutex_);
    request_ = std::move(request);
}

void DisplayFrame::Changed(std::unique_lock<std::mutex>& lock) {
    ++generation_;
    if (pending_ || !request_) return;
    pending_ = true;
    std::function<void()> request = request_;
    lock.unlock();
    request();
    lock.lock();
}

void DisplayFrame::Resize(unsigned rows, unsigned columns) {
    std::unique_lock lock(mutex_);
    frame_.rows = rows;
    frame_.columns = columns;
    frame_.cells.assign(static_cast<std::size_t>(rows) * columns, Character{' ', 0x07});
    frame_.cursorShown = false;
    Changed(lock);
}

void DisplayFrame::SetCells(unsigned row, unsigned column, const Character* cells, unsigned count) {
    std::unique_lock lock(mutex_);
    if (row >= frame_.rows || column >= frame_.columns) return;
    count = std::min(count, frame_.columns - column);
    std::copy_n(cells, count,
                frame_.cells.begin() + static_cast<std::ptrdiff_t>(row * frame_.columns + column));
    Changed(lock);
}

void DisplayFrame::SetCursor(unsigned row, unsigned column, bool shown) {
    std::unique_lock lock(mutex_);
    shown = shown && row < frame_.rows && column < frame_.columns;
    if (frame_.cursorShown == shown && frame_.cursorRow == row && frame_.cursorColumn == column) return;
    frame_.cursorRow = row;
    frame_.cursorColumn = column;
    frame_.cursorShown = shown;
    Changed(lock);
}

void DisplayFrame::SetSelection(const TextSelection& selection) {
    std::unique_lock lock(mutex_);
    frame_.selection = selection;
    Changed(lock);
}

void DisplayFrame::SetScrollPosition(const QString& position) {
    std::unique_lock lock(mutex_);
    if (frame_.scrollPosition == position) return;
    frame_.scrollPosition = position;
    Changed(lock);
}

void DisplayFrame::Scrolled(unsigned lines, int jumpLimit) {
    std::unique_lock lock(mutex_);
    if (jumpLimit == 0) return;
    const unsigned limit = jumpLimit < 0 ? 1u : static_cast<unsigned>(jumpLimit);
    scrolled_ += lines;
    if (scrolled_ < limit || hold_ || !request_) return;
    const std::uint64_t wanted = generation_;
    painted_.wait_for(lock, kLongestWait, [&] { return takenGeneration_ >= wanted || hold_; });
    scrolled_ = 0;
}

void DisplayFrame::HoldWaits(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    painted_.notify_all();
}

void DisplayFrame::Take(FrameCells& out) {
    std::lock_guard lock(mutex_);
    out = frame_;
    pending_ = false;
    scrolled_ = 0;
    takenGeneration_ = generation_;
    painted_.notify_all();
}
