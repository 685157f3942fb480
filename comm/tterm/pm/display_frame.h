// What the terminal window shows: a copy of the visible part of the screen
// model with the cursor. The screen operations keep it current on whichever
// thread changes the model (under the screen mutex); the window paints from
// it on the GUI thread and so never waits for the write thread, which may hold
// the screen mutex for as long as the line keeps sending.
//
// Repaints: a change asks for a repaint only when none is pending, and the
// window copies the latest state when it paints, so the window is never more
// than one repaint behind the model however fast the line sends.
//
// Jump limit: the most lines the screen may scroll between two repaints.
// Once the scrolls since the last repaint reach it, the scrolling thread waits
// until the window has painted (at most a quarter of a second), so fast
// output scrolls by visibly instead of jumping ahead. A negative limit shows
// every scrolled line (smooth scrolling); 0 sets no limit: the screen jumps
// as far as the line has sent by the next repaint (jump scrolling).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "tterm/emulation/terminal.h"
#include "tterm/pm/text_selection.h"

struct FrameCells {
    unsigned rows = 0, columns = 0;
    std::vector<Character> cells;  // rows of columns cells, the top row first
    unsigned cursorRow = 0, cursorColumn = 0;
    bool cursorShown = false;  // visible and inside the window
    // The selection in frame cells: row 0 is the frame's bottom row, rows
    // count upwards as the model's do (and may lie outside the frame).
    TextSelection selection;
    QString scrollPosition;  // shown at the top right while paging through the history; empty: none

    const Character& At(unsigned row, unsigned column) const { return cells[row * columns + column]; }
};

class DisplayFrame {
public:
    // Asks the window for a repaint; called from any thread.
    void SetRepaintRequest(std::function<void()> request);

    // A blank frame of this size.
    void Resize(unsigned rows, unsigned columns);
    // Cells of one screen row from column on; what lies outside the frame is cut.
    void SetCells(unsigned row, unsigned column, const Character* cells, unsigned count);
    // The cursor's screen position; shown is false when it is hidden or
    // outside the window.
    void SetCursor(unsigned row, unsigned column, bool shown);

    void SetSelection(const TextSelection& selection);
    void SetScrollPosition(const QString& position);

    // Counts scrolled lines against the jump limit and, once it is reached,
    // waits for the next repaint (see the header comment).
    void Scrolled(unsigned lines, int jumpLimit);
    // While held, nobody waits for repaints: the GUI thread is about to take
    // the screen mutex that the waiting thread holds.
    void HoldWaits(bool hold);

    // For the painter: the current frame; clears the pending request.
    void Take(FrameCells& out);

private:
    void Changed(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable painted_;
    FrameCells frame_;
    std::function<void()> request_;
    bool pending_ = false;
    bool hold_ = false;
    unsigned scrolled_ = 0;
    std::uint64_t generation_ = 0;       // changes so far
    std::uint64_t takenGeneration_ = 0;  // the newest one painted
};
