/*
 * Setters write into one frame and request a repaint through Changed, which stays quiet until Take
 * has handed out a copy. Take also restarts the count of scrolled lines, so painting is what
 * releases the jump limit.
 */
#include "tterm/pm/display_frame.h"

#include <algorithm>

void DisplayFrame::SetRepaintRequest(std::function<void()> request) { request_ = std::move(request); }

void DisplayFrame::SetPaintedNotice(std::function<void()> painted) { painted_ = std::move(painted); }

void DisplayFrame::Changed() {
    if (pending_ || !request_) return;
    pending_ = true;
    request_();
}

void DisplayFrame::Resize(unsigned rows, unsigned columns) {
    frame_.rows = rows;
    frame_.columns = columns;
    frame_.cells.assign(static_cast<std::size_t>(rows) * columns, Character{' ', 0x07});
    frame_.cursorShown = false;
    Changed();
}

void DisplayFrame::SetCells(unsigned row, unsigned column, const Character* cells, unsigned count) {
    if (row >= frame_.rows || column >= frame_.columns) return;
    // Column 78 of 80 leaves room for 2 cells. The check above keeps the subtraction from
    // wrapping.
    count = std::min(count, frame_.columns - column);
    std::copy_n(cells, count,
                frame_.cells.begin() + static_cast<std::ptrdiff_t>(row * frame_.columns + column));
    Changed();
}

void DisplayFrame::SetCursor(unsigned row, unsigned column, bool shown) {
    // Clipped before the comparison, so moves that change nothing request no repaint.
    shown = shown && row < frame_.rows && column < frame_.columns;
    if (frame_.cursorShown == shown && frame_.cursorRow == row && frame_.cursorColumn == column) return;
    frame_.cursorRow = row;
    frame_.cursorColumn = column;
    frame_.cursorShown = shown;
    Changed();
}

void DisplayFrame::SetSelection(const TextSelection& selection) {
    frame_.selection = selection;
    Changed();
}

void DisplayFrame::SetScrollPosition(const QString& position) {
    if (frame_.scrollPosition == position) return;
    frame_.scrollPosition = position;
    Changed();
}

bool DisplayFrame::JumpLimitReached(int jumpLimit) const {
    if (jumpLimit == 0) return false;
    // A negative limit acts as 1: a single scrolled line reaches it.
    return scrolled_ >= (jumpLimit < 0 ? 1u : static_cast<unsigned>(jumpLimit));
}

void DisplayFrame::Take(FrameCells& out) {
    out = frame_;
    // Cleared before the notice runs, so changes made from there can request another repaint.
    pending_ = false;
    scrolled_ = 0;
    if (painted_) painted_();
}
