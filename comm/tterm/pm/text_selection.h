// The window's selection as the text it covers: its corners are buffer
// cells (row 0 = the bottom row, as the model counts) that move with the
// text when the screen scrolls, so the highlight and the copy stay on the
// words the user chose. As in xterm, a change to any cell under it ends the
// selection, and so does a scroll that tears it apart (part inside a scroll
// region, part outside) or pushes it out at the bottom. Lines scrolled into
// the history take the selection with them: its text is kept, and copies,
// although it is no longer on the screen.
#pragma once

#include <QString>
#include <cstdint>

#include "tterm/emulation/terminal.h"

class TextSelection {
public:
    // A corner: rows may lie above the buffer once the text has scrolled
    // into the history.
    struct Cell {
        std::int64_t row = 0;
        unsigned column = 0;
    };

    bool Active() const { return active_; }
    bool Block() const { return block_; }
    void SetBlock(bool block) { block_ = block; }
    const Cell& Anchor() const { return anchor_; }
    const Cell& End() const { return end_; }

    // A press: the anchor of a selection still empty.
    void Start(Cell cell);
    // A drag to cell; the selection becomes active once it leaves the anchor.
    void Extend(Cell cell);
    // From (top, left) to (bottom, right), both included.
    void Select(Cell from, Cell to);
    void Clear();

    // Cells of rows bottom..top (top >= bottom), columns left..right changed;
    // true when that ended the selection.
    bool TextChanged(unsigned top, unsigned bottom, unsigned left, unsigned right);
    // Rows bottom..top of columns left..right moved by lines (up: towards the
    // top, the model's rows growing). Lines pushed out at the top of a region
    // that is the whole buffer go to the history and keep their selection;
    // anywhere else the text is lost. true when the selection changed.
    bool Scrolled(unsigned top, unsigned bottom, unsigned left, unsigned right, unsigned lines, bool up,
                  bool toHistory, unsigned width);

    // Whether a buffer cell is selected (columns of a sweep run in reading
    // order from the upper corner to the lower one).
    bool Contains(std::int64_t row, unsigned column, unsigned width) const;

    // The text, kept from the time the selection was made: it is still the
    // text under it, as any change would have ended it.
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }

private:
    // The upper corner in reading order first.
    void Ordered(Cell& first, Cell& last) const;
    // The columns the selection covers on a row (a sweep's middle rows run
    // to lastColumn).
    void ColumnsOf(std::int64_t row, unsigned lastColumn, unsigned& from, unsigned& to) const;

    bool active_ = false;
    bool block_ = false;
    Cell anchor_, end_;
    QString text_;
};
