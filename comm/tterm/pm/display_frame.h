// What the terminal window shows: a copy of the visible part of the screen
// model with the cursor. The screen operations keep it current as they
// change the model, and the window paints from it, all on the GUI thread.
//
// Repaints: a change asks for a repaint only when none is pending, and the
// window copies the latest state when it paints, so a block of the line's
// bytes costs one repaint however many cells it changed.
//
// Jump limit: the most lines the screen may scroll between two repaints.
// The frame counts the scrolled lines since the last repaint; once they reach
// the limit the terminal stops feeding the emulation until the window has
// painted, so fast output scrolls by visibly instead of jumping ahead. A
// negative limit shows every scrolled line (smooth scrolling); 0 sets no
// limit: the screen jumps as far as the line has sent by the next repaint
// (jump scrolling).
#pragma once

#include <functional>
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
    // Asks the window for a repaint.
    void SetRepaintRequest(std::function<void()> request);
    // Told after each repaint.
    void SetPaintedNotice(std::function<void()> painted);

    // A blank frame of this size.
    void Resize(unsigned rows, unsigned columns);
    // Cells of one screen row from column on; what lies outside the frame is cut.
    void SetCells(unsigned row, unsigned column, const Character* cells, unsigned count);
    // The cursor's screen position; shown is false when it is hidden or
    // outside the window.
    void SetCursor(unsigned row, unsigned column, bool shown);

    void SetSelection(const TextSelection& selection);
    void SetScrollPosition(const QString& position);

    // Counts scrolled lines against the jump limit.
    void Scrolled(unsigned lines) { scrolled_ += lines; }
    // True once the lines scrolled since the last repaint reach the limit
    // (see the header comment).
    bool JumpLimitReached(int jumpLimit) const;

    // For the painter: the current frame; clears the pending request and
    // the scrolled lines, then tells the painted notice.
    void Take(FrameCells& out);

private:
    void Changed();

    FrameCells frame_;
    std::function<void()> request_;
    std::function<void()> painted_;
    bool pending_ = false;
    unsigned scrolled_ = 0;
};
