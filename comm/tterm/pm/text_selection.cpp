#include "tterm/pm/text_selection.h"

#include <algorithm>

void TextSelection::Start(Cell cell) {
    active_ = false;
    anchor_ = end_ = cell;
    text_.clear();
}

void TextSelection::Extend(Cell cell) {
    end_ = cell;
    active_ = active_ || cell.row != anchor_.row || cell.column != anchor_.column;
}

void TextSelection::Select(Cell from, Cell to) {
    anchor_ = from;
    end_ = to;
    active_ = true;
}

void TextSelection::Clear() {
    active_ = false;
    text_.clear();
}

void TextSelection::Ordered(Cell& first, Cell& last) const {
    first = anchor_;
    last = end_;
    if (last.row > first.row || (last.row == first.row && last.column < first.column)) std::swap(first, last);
}

void TextSelection::ColumnsOf(std::int64_t row, unsigned lastColumn, unsigned& from, unsigned& to) const {
    if (block_) {
        from = std::min(anchor_.column, end_.column);
        to = std::max(anchor_.column, end_.column);
        return;
    }
    Cell first, last;
    Ordered(first, last);
    from = row == first.row ? first.column : 0;
    to = row == last.row ? last.column : lastColumn;
}

bool TextSelection::Contains(std::int64_t row, unsigned column, unsigned width) const {
    if (!active_) return false;
    const std::int64_t top = std::max(anchor_.row, end_.row), bottom = std::min(anchor_.row, end_.row);
    if (row > top || row < bottom) return false;
    unsigned from = 0, to = 0;
    ColumnsOf(row, width - 1, from, to);
    return column >= from && column <= to;
}

bool TextSelection::TextChanged(unsigned top, unsigned bottom, unsigned left, unsigned right) {
    if (!active_) return false;
    const std::int64_t selTop = std::max(anchor_.row, end_.row), selBottom = std::min(anchor_.row, end_.row);
    const std::int64_t from = std::max<std::int64_t>(bottom, selBottom), to = std::min<std::int64_t>(top, selTop);
    for (std::int64_t row = from; row <= to; ++row) {
        unsigned first = 0, last = 0;
        ColumnsOf(row, ~0u, first, last);
        if (first <= right && last >= left) {
            Clear();
            return true;
        }
    }
    return false;
}

bool TextSelection::Scrolled(unsigned top, unsigned bottom, unsigned left, unsigned right, unsigned lines,
                             bool up, bool toHistory, unsigned width) {
    if (!active_ || lines == 0) return false;
    const std::int64_t selTop = std::max(anchor_.row, end_.row), selBottom = std::min(anchor_.row, end_.row);
    if (selBottom > top || selTop < bottom) return false;  // rows the scroll left alone
    unsigned from = width, to = 0;
    for (std::int64_t row = selBottom; row <= selTop; ++row) {
        unsigned f = 0, t = 0;
        ColumnsOf(row, width - 1, f, t);
        from = std::min(from, f);
        to = std::max(to, t);
    }
    const bool inside = selBottom >= bottom && selTop <= top && from >= left && to <= right;
    if (!inside) {
        // Columns beside the region are not moved, nor rows outside it: the
        // selection is torn unless it lies wholly beside the region.
        if (to < left || from > right) return false;
        Clear();
        return true;
    }
    const std::int64_t shift = up ? static_cast<std::int64_t>(lines) : -static_cast<std::int64_t>(lines);
    const std::int64_t newTop = selTop + shift, newBottom = selBottom + shift;
    const bool lost = up ? (newTop > top && !toHistory) : newBottom < bottom;
    if (lost) {
        Clear();
        return true;
    }
    anchor_.row += shift;
    end_.row += shift;
    return true;
}
