/*
 * Composes text, runs of one character and frames in a row-major array of cells, then hands the
 * array over as an overlay. Text() and Repeat() clip at the right edge and ignore a start outside
 * the rectangle, so callers may pass lengths that run over. Later drawing replaces earlier cells,
 * which Frame() relies on. UTF-8 is decoded first, so widths count characters, one to a cell.
 */
#include "vio/cell_canvas.h"

#include <algorithm>

#include "charset/cp437.h"

namespace {

// Code page 437's single-line box drawing.
constexpr char kHorizontal = static_cast<char>(0xC4);
constexpr char kVertical = static_cast<char>(0xB3);
constexpr char kTopLeft = static_cast<char>(0xDA), kTopRight = static_cast<char>(0xBF);
constexpr char kBottomLeft = static_cast<char>(0xC0), kBottomRight = static_cast<char>(0xD9);

}  // namespace

CellCanvas::CellCanvas(unsigned rows, unsigned columns, unsigned char attribute)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows) * columns, VIOCELL{' ', attribute}) {}

unsigned CellCanvas::Text(unsigned row, unsigned column, std::u32string_view text, unsigned char attribute,
                          unsigned width) {
    // This test must come before `columns_ - column`, which is unsigned and would wrap. From
    // column 75 of 80, a text of 8 characters is cut to 5, and 5 is returned.
    if (row >= rows_ || column >= columns_) return 0;
    unsigned count = static_cast<unsigned>(std::min<std::size_t>({text.size(), width, columns_ - column}));
    VIOCELL* cell = At(row, column);
    for (unsigned i = 0; i < count; ++i) cell[i] = VIOCELL{cp437::ToCell(text[i]), attribute};
    return count;
}

unsigned CellCanvas::Text(unsigned row, unsigned column, std::string_view utf8, unsigned char attribute,
                          unsigned width) {
    return Text(row, column, cp437::DecodeUtf8(utf8), attribute, width);
}

void CellCanvas::Repeat(unsigned row, unsigned column, unsigned count, char character,
                        unsigned char attribute) {
    if (row >= rows_ || column >= columns_) return;
    std::fill_n(At(row, column), std::min(count, columns_ - column), VIOCELL{character, attribute});
}

void CellCanvas::Frame(std::string_view title, std::string_view footer, unsigned char attribute) {
    // Below two rows or columns the corners would fall on each other, so nothing is drawn.
    if (rows_ < 2 || columns_ < 2) return;
    const unsigned last = columns_ - 1, bottom = rows_ - 1;
    // Both edges are ruled over their full width first; corners and texts then overwrite parts of
    // them.
    Repeat(0, 0, columns_, kHorizontal, attribute);
    Repeat(bottom, 0, columns_, kHorizontal, attribute);
    for (unsigned r = 1; r < bottom; ++r) {
        *At(r, 0) = VIOCELL{kVertical, attribute};
        *At(r, last) = VIOCELL{kVertical, attribute};
    }
    *At(0, 0) = VIOCELL{kTopLeft, attribute};
    *At(0, last) = VIOCELL{kTopRight, attribute};
    *At(bottom, 0) = VIOCELL{kBottomLeft, attribute};
    *At(bottom, last) = VIOCELL{kBottomRight, attribute};
    // Each text sits between blanks on the edge, a corner and one rule cell
    // kept at either end.
    const unsigned room = columns_ > 6 ? columns_ - 6 : 0;
    if (!title.empty() && room > 0) {
        // Cut after decoding, so no character is split. With 20 columns the room is 14; with its
        // blanks the text fills at most cells 2 to 17, leaving a rule cell and the corner.
        std::u32string text = U" " + cp437::DecodeUtf8(title).substr(0, room) + U" ";
        Text(0, 2, text, attribute);
    }
    if (!footer.empty() && room > 0) {
        std::u32string text = U" " + cp437::DecodeUtf8(footer).substr(0, room) + U" ";
        // Counted back from the right: with 20 columns, "Esc" and its blanks take 5 cells, 13 to
        // 17. The cut to `room` keeps this start from falling below 2.
        Text(bottom, columns_ - 2 - static_cast<unsigned>(text.size()), text, attribute);
    }
}

VIOOVERLAY CellCanvas::Overlay(VioPlace place) const {
    VIOOVERLAY overlay;
    overlay.cells = cells_;
    overlay.rows = rows_;
    overlay.columns = columns_;
    overlay.place = place;
    return overlay;
}

VIOOVERLAY CellCanvas::OverlayWithCursor(VioPlace place, unsigned cursorRow, unsigned cursorColumn) const {
    VIOOVERLAY overlay = Overlay(place);
    overlay.hasCursor = true;
    overlay.cursorRow = cursorRow;
    overlay.cursorColumn = cursorColumn;
    return overlay;
}

std::string CellCanvas::RowCharacters(unsigned row) const {
    std::string text;
    // The row test stands in the loop condition, so a row outside the canvas gives an empty
    // string.
    for (unsigned c = 0; row < rows_ && c < columns_; ++c)
        text += cells_[static_cast<std::size_t>(row) * columns_ + c].character;
    return text;
}
