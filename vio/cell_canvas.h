// A rectangle of cells that a terminal draws its menus, prompts and boxes
// in before it shows them as an overlay (vio.h): texts from UTF-8 in code
// page 437, clipped to the rectangle, and a single-line frame with a title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vio/vio.h"

class CellCanvas {
public:
    // Filled with blanks in `attribute`.
    CellCanvas(unsigned rows, unsigned columns, unsigned char attribute);

    unsigned Rows() const { return rows_; }
    unsigned Columns() const { return columns_; }
    // The text from (row, column), at most `width` cells of it; returns the
    // cells written.
    unsigned Text(unsigned row, unsigned column, std::u32string_view text, unsigned char attribute,
                  unsigned width = ~0u);
    unsigned Text(unsigned row, unsigned column, std::string_view utf8, unsigned char attribute,
                  unsigned width = ~0u);
    // A code page 437 character `count` times from (row, column).
    void Repeat(unsigned row, unsigned column, unsigned count, char character, unsigned char attribute);
    // A frame on the outermost cells, the title in its top edge and the
    // footer in its bottom edge (right-aligned), both cut to fit.
    void Frame(std::string_view title, std::string_view footer, unsigned char attribute);

    // The code page 437 characters of one row.
    std::string RowCharacters(unsigned row) const;

    VIOOVERLAY Overlay(VioPlace place) const;
    VIOOVERLAY OverlayWithCursor(VioPlace place, unsigned cursorRow, unsigned cursorColumn) const;

private:
    VIOCELL* At(unsigned row, unsigned column) {
        return &cells_[static_cast<std::size_t>(row) * columns_ + column];
    }

    unsigned rows_, columns_;
    std::vector<VIOCELL> cells_;
};
