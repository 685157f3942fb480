// The line a terminal's prompt edits: typed characters go in at the cursor,
// Backspace, Delete, Left, Right, Home and End edit and move as usual, Enter
// takes the line, Esc backs out and Tab asks for completion. The prompt
// draws the line into one row of cells, scrolled so the cursor stays in it.
#pragma once

#include <string>
#include <string_view>

#include "vio/cell_canvas.h"
#include "vio/vio.h"

class LineEditor {
public:
    enum class Outcome { Editing, Entered, Cancelled, CompletionAsked };

    explicit LineEditor(std::string_view initialUtf8 = {});

    Outcome Key(const KBDKEYINFO& key);
    std::string Text() const;          // UTF-8
    std::string BeforeCursor() const;  // UTF-8
    // Replaces the text before the cursor (a completion); the cursor follows it.
    void ReplaceBeforeCursor(std::string_view utf8);

    // Draws the line from (row, column) in `width` cells; returns the cursor's column.
    unsigned Draw(CellCanvas& canvas, unsigned row, unsigned column, unsigned width,
                  unsigned char attribute) const;

private:
    void InsertPastedByte(unsigned char byte);
    void InsertBytesAsCells();

    std::u32string text_;
    std::string pastedUtf8_;  // the bytes so far of a pasted character
    std::size_t cursor_ = 0;  // characters before the cursor
};
