// termbase: the screen model, its steps and its history.
#include "tterm/emulation/screen_model.h"

#include <algorithm>

namespace {

// Sizes are unsigned, so a zero would make every total_.row - 1 or total_.column - 1 wrap round.
ScreenSize AtLeastOne(ScreenSize size) {
    return {std::max<std::uint32_t>(size.row, 1), std::max<std::uint32_t>(size.column, 1)};
}

ScreenSize Within(ScreenSize size, ScreenSize bound) {
    return {std::min(size.row, bound.row), std::min(size.column, bound.column)};
}

}  // namespace

// Rows are numbered from the bottom, so rows_[0] is the lowest line and the cursor starts at the
// top left: {24, 0} in a buffer of 25 rows. The region starts as the whole buffer.
ScreenModel::ScreenModel(ScreenSize& visibleSize, ScreenSize& totalSize, unsigned history)
    : total_(AtLeastOne(totalSize)), historyLimit_(std::min(history, MaxHistoryLines)) {
    visible_ = Within(AtLeastOne(visibleSize), total_);
    lastLine_ = total_.row;
    cursor_ = {total_.row - 1, 0};
    regionTopLeft_ = {total_.row - 1, 0};
    regionBottomRight_ = {0, total_.column - 1};
    rows_.resize(total_.row);
    for (auto& row : rows_) {
        row = NewRow(total_.column);
        BlankCells(row.get(), total_.column);
    }
    rowDamage_.assign(total_.row, 1);
}

// --- the state's operations --------------------------------------------------

void ScreenModel::SetVisible(ScreenSize size) {
    // visible_ must be limited to total_ before the offsets are, or the subtractions below could
    // wrap.
    visible_ = Within(AtLeastOne(size), total_);
    rowOffset_ = std::min(rowOffset_, total_.row - visible_.row);
    columnOffset_ = std::min(columnOffset_, total_.column - visible_.column);
}

// The offset is the lowest buffer row in view: with 20 of 25 rows visible it can be 5 at most.
void ScreenModel::SetRowOffset(unsigned offset) { rowOffset_ = std::min(offset, total_.row - visible_.row); }

void ScreenModel::SetColumnOffset(unsigned offset) {
    columnOffset_ = std::min(offset, total_.column - visible_.column);
}

// Stored as given; ClampedRegion makes the corners fit the buffer each time the region is used.
void ScreenModel::SetRegion(ScreenSize topLeft, ScreenSize bottomRight) {
    regionTopLeft_ = topLeft;
    regionBottomRight_ = bottomRight;
}

void ScreenModel::SetScrollBackColours(unsigned foreground, unsigned background) {
    scrollBackForeground_ = foreground;
    scrollBackBackground_ = background;
}

// The buffer inserts as many lines as the screen scrolls, so the two agree
// for any count.
Character* ScreenModel::CursorRowCells(unsigned& cellsToEnd) {
    // On null, cellsToEnd is left untouched. Otherwise it counts the cursor's own cell too, so it
    // is at least 1.
    if (cursor_.row >= total_.row || cursor_.column >= total_.column) return nullptr;
    cellsToEnd = total_.column - cursor_.column;
    return rows_[cursor_.row].get() + cursor_.column;
}

// --- cells ------------------------------------------------------------------

Character* ScreenModel::Row(unsigned r) { return r < total_.row ? rows_[r].get() : nullptr; }

const Character* ScreenModel::Row(unsigned r) const { return r < total_.row ? rows_[r].get() : nullptr; }

Character ScreenModel::CellAt(unsigned row, unsigned column) const {
    if (row >= total_.row || column >= total_.column) return {' ', 0};
    return rows_[row][column];
}

// The cells are not filled here, so whoever takes the row must blank or overwrite it before it is
// read.
std::unique_ptr<Character[]> ScreenModel::NewRow(unsigned columns) const {
    return std::make_unique_for_overwrite<Character[]>(columns);
}

void ScreenModel::MarkDamaged(unsigned row) {
    if (row >= total_.row) return;
    rowDamage_[row] = 1;
    damaged_ = true;
}

void ScreenModel::MarkAllDamaged() {
    std::fill(rowDamage_.begin(), rowDamage_.end(), 1);
    damaged_ = true;
}

// Erased cells take the current attribute, so they show the background colour in force when they
// are erased.
Character ScreenModel::Blank() const { return {' ', currentAttribute_}; }

void ScreenModel::BlankCells(Character* cells, unsigned count) const { std::fill_n(cells, count, Blank()); }

// --- attributes -----------------------------------------------------------------

void ScreenModel::UpdateColourAttribute() {
    // Foreground 14 on background 1 packs to 0x1E. Styles are kept out of this value, so
    // UpdateAttribute can start afresh from the plain colours whenever a style changes.
    colourAttribute_ = static_cast<unsigned char>(((background_ & 0x07) << 4) | (foreground_ & 0x0F));
    UpdateAttribute();
}

void ScreenModel::UpdateAttribute() {
    unsigned fg = style_.underline ? (underlineColour_ & 0x0F) : (colourAttribute_ & 0x0F);
    unsigned bg = (colourAttribute_ >> 4) & 0x07;
    // The background has three bits, so the old foreground loses its intensity when it moves
    // there: 0x1E reversed is 0x61. Bold is applied after the swap and so brightens the foreground
    // actually shown, giving 0x69.
    if (style_.reverse) {
        const unsigned swapped = fg & 0x07;
        fg = bg;
        bg = swapped;
    }
    if (style_.bold) fg |= 0x08;
    currentAttribute_ = static_cast<unsigned char>((style_.blink ? 0x80 : 0) | (bg << 4) | fg);
}

void ScreenModel::ApplySettings() {
    underlineColour_ &= 0x0F;
    scrollBackForeground_ &= 0x0F;
    scrollBackBackground_ &= 0x07;
}

void ScreenModel::ApplyColours() { UpdateColourAttribute(); }

// The caller must supply at least five values.
void ScreenModel::SetDefaultColours(const unsigned char colours[5]) {
    std::copy_n(colours, 5, defaultColours_);
}

// --- model steps ------------------------------------------------------------------

void ScreenModel::StoreChar(char c) { StoreStringAt(&c, 1, cursor_.row, cursor_.column); }

void ScreenModel::StoreString(const char* text, int length) {
    StoreStringAt(text, length, cursor_.row, cursor_.column);
}

void ScreenModel::StoreStringAt(const char* text, int length, unsigned row, unsigned column) {
    if (text == nullptr || length <= 0 || row >= total_.row || column >= total_.column) return;
    // Text is cut at the right edge, not wrapped: five characters at column 78 of 80 store two.
    // The column check above keeps the subtraction from wrapping. The cursor does not move;
    // AdvanceCursor does that separately.
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(length), total_.column - column);
    Character* cell = rows_[row].get() + column;
    for (unsigned i = 0; i < count; ++i) cell[i] = {text[i], currentAttribute_};
    MarkDamaged(row);
}

// Both ends are inclusive. A toColumn beyond the edge is cut back, but a fromColumn beyond it
// erases nothing.
void ScreenModel::EraseCells(unsigned row, unsigned fromColumn, unsigned toColumn) {
    if (row >= total_.row || fromColumn >= total_.column) return;
    toColumn = std::min(toColumn, total_.column - 1);
    if (fromColumn > toColumn) return;
    BlankCells(rows_[row].get() + fromColumn, toColumn - fromColumn + 1);
    MarkDamaged(row);
}

void ScreenModel::EraseModelRow(unsigned row, unsigned count) {
    // Works up the screen from `row`. Comparing r - row with count, rather than r with row +
    // count, avoids an overflow for a huge count.
    for (unsigned r = row; r < total_.row && r - row < count; ++r) EraseCells(r, 0, total_.column - 1);
}

void ScreenModel::EraseModelToEndOfScreen() {
    if (cursor_.row >= total_.row) return;
    EraseCells(cursor_.row, cursor_.column, total_.column - 1);
    // The lines below the cursor are the rows numbered 0 to cursor_.row - 1, so their count equals
    // the cursor's row.
    EraseModelRow(0, cursor_.row);
}

void ScreenModel::EraseModelToCursor() {
    if (cursor_.row >= total_.row) return;
    // The lines above have the higher numbers: with the cursor on row 20 of 25, rows 21 to 24 go,
    // a count of 4. The cursor's own cell is erased as well.
    EraseModelRow(cursor_.row + 1, total_.row - cursor_.row - 1);
    EraseCells(cursor_.row, 0, cursor_.column);
}

void ScreenModel::ClearModel() {
    for (auto& row : rows_) BlankCells(row.get(), total_.column);
    MarkAllDamaged();
}

void ScreenModel::FillModel(char c) {
    for (auto& row : rows_) std::fill_n(row.get(), total_.column, Character{c, currentAttribute_});
    MarkAllDamaged();
}

// Swaps the low three bits of foreground and background; intensity and blink
// stay, so switching twice restores every cell.
void ScreenModel::SwitchModelColours() {
    for (auto& row : rows_)
        for (Character* cell = row.get(); cell != row.get() + total_.column; ++cell) {
            const unsigned a = cell->attribute;
            // 0x1E becomes 0x69 and the next switch makes it 0x1E again.
            cell->attribute = static_cast<unsigned char>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
        }
    MarkAllDamaged();
}

void ScreenModel::ModelScrollUp(unsigned lines) {
    // A scroll by more than the screen's height just empties it, so each row enters the history at
    // most once.
    const unsigned n = std::min(lines, total_.row);
    if (n == 0) return;
    // The top n rows come round to the bottom; the highest of them left the
    // screen first, so it goes into the history first.
    std::rotate(rows_.begin(), rows_.end() - n, rows_.end());
    for (unsigned i = n; i-- > 0;) {
        // KeepInHistory takes the row and gives back an array to use in its place. That may still
        // hold an old line's text, hence the blanking that follows.
        rows_[i] = KeepInHistory(std::move(rows_[i]));
        BlankCells(rows_[i].get(), total_.column);
    }
    MarkAllDamaged();
}

void ScreenModel::ModelScrollDown(unsigned lines) {
    const unsigned n = std::min(lines, total_.row);
    if (n == 0) return;
    // The bottom n rows come round to the top and are blanked there. Unlike ModelScrollUp, this
    // keeps nothing in the history.
    std::rotate(rows_.begin(), rows_.begin() + n, rows_.end());
    for (unsigned r = total_.row - n; r < total_.row; ++r) BlankCells(rows_[r].get(), total_.column);
    MarkAllDamaged();
}

// Moves pointers within bottom to top, both inclusive, so the caller must ensure bottom <= top <
// total_.row. The row pushed out comes round to the other end with its text still in it; ShiftRows
// blanks it.
void ScreenModel::RotateRows(unsigned bottom, unsigned top, bool up) {
    auto first = rows_.begin() + bottom, last = rows_.begin() + top + 1;
    if (up)
        std::rotate(first, last - 1, last);
    else
        std::rotate(first, first + 1, last);
    for (unsigned r = bottom; r <= top; ++r) rowDamage_[r] = 1;
    damaged_ = true;
}

// Guarantees bottom <= top < total_.row and left <= right < total_.column, which the row iterators
// and the unsigned width right - left + 1 depend on. Corners that cross collapse onto the top row
// or the right column.
ScreenModel::Region ScreenModel::ClampedRegion() const {
    Region region{std::min(regionTopLeft_.row, total_.row - 1), regionBottomRight_.row, regionTopLeft_.column,
                  std::min(regionBottomRight_.column, total_.column - 1)};
    region.bottom = std::min(region.bottom, region.top);
    region.left = std::min(region.left, region.right);
    return region;
}

bool ScreenModel::RegionIsWholeBuffer(const Region& region) const {
    return region.top == total_.row - 1 && region.bottom == 0 && region.left == 0 &&
           region.right == total_.column - 1;
}

void ScreenModel::MoveRowPart(unsigned toRow, unsigned fromRow, unsigned left, unsigned right) {
    std::copy_n(rows_[fromRow].get() + left, right - left + 1, rows_[toRow].get() + left);
    MarkDamaged(toRow);
}

// Expects a position inside the buffer. A row out of view becomes the top visible one where
// possible: with 20 rows visible, row 24 gives offset 5, showing rows 5 to 24, while row 3 gives
// offset 0. Columns work alike, and true means that the view moved.
bool ScreenModel::FollowIntoView(unsigned row, unsigned column) {
    bool moved = false;
    if (row < rowOffset_ || row >= rowOffset_ + visible_.row) {
        rowOffset_ = row >= visible_.row ? row + 1 - visible_.row : 0;
        moved = true;
    }
    if (column < columnOffset_ || column >= columnOffset_ + visible_.column) {
        columnOffset_ = column >= visible_.column ? column + 1 - visible_.column : 0;
        moved = true;
    }
    return moved;
}

// A region as wide as the buffer moves its rows by pointer; a narrower one
// copies its part of each row. The row that comes in is blank.
void ScreenModel::ShiftRows(const Region& region, unsigned bottom, unsigned top, bool up) {
    if (region.left == 0 && region.right == total_.column - 1) {
        RotateRows(bottom, top, up);
    } else if (up) {
        // The order matters: starting at the top, each row is read before it is overwritten. The
        // downward shift starts at the bottom for the same reason.
        for (unsigned r = top; r > bottom; --r) MoveRowPart(r, r - 1, region.left, region.right);
    } else {
        for (unsigned r = bottom; r < top; ++r) MoveRowPart(r, r + 1, region.left, region.right);
    }
    // One row is left with stale text, the bottom one after an upward shift or the top one after a
    // downward shift. Only the region's columns of it are blanked.
    EraseCells(up ? bottom : top, region.left, region.right);
}

void ScreenModel::ModelRegionUp() {
    const Region region = ClampedRegion();
    // Only a region covering the whole buffer feeds the history; lines scrolled out of a smaller
    // one are lost.
    if (RegionIsWholeBuffer(region)) return ModelScrollUp(1);
    ShiftRows(region, region.bottom, region.top, true);
}

void ScreenModel::ModelRegionDown() {
    const Region region = ClampedRegion();
    ShiftRows(region, region.bottom, region.top, false);
}

// Rows are numbered from the bottom: an inserted line pushes the cursor's
// row and those below it down, and the region's bottom row goes; a deleted
// one pulls the rows below the cursor's up, and a blank one comes in at the
// bottom.
void ScreenModel::ModelInsertLine() {
    const Region region = ClampedRegion();
    if (cursor_.row > region.top || cursor_.row < region.bottom) return;
    // The cursor's row serves as the top of the shift. With the region's bottom at 0 and the
    // cursor on row 10, rows 10 to 1 move to 9 to 0 and row 10 is blanked.
    ShiftRows(region, region.bottom, cursor_.row, false);
}

void ScreenModel::ModelDeleteLine() {
    const Region region = ClampedRegion();
    if (cursor_.row > region.top || cursor_.row < region.bottom) return;
    // The same span shifted the other way: rows 9 to 0 move to 10 to 1, overwriting the cursor's
    // line, which does not go into the history.
    ShiftRows(region, region.bottom, cursor_.row, true);
}

// Stops at the last column without going on to the next line: from column 78 of 80, a count of 5
// gives 79.
void ScreenModel::AdvanceCursor(unsigned count) {
    cursor_.column = static_cast<unsigned>(
        std::min<unsigned long>(std::size_t{cursor_.column} + count, total_.column - 1));
}

// Also resets the cursor, region and view offsets, which ClearModel leaves alone. The history is
// kept.
void ScreenModel::ClearAll() {
    ClearModel();
    cursor_ = {total_.row - 1, 0};
    regionTopLeft_ = {total_.row - 1, 0};
    regionBottomRight_ = {0, total_.column - 1};
    rowOffset_ = columnOffset_ = 0;
}

void ScreenModel::PlaceCursor(unsigned row, unsigned column) {
    // A position outside the buffer is ignored, not moved to the nearest edge.
    if (row < total_.row && column < total_.column) cursor_ = {row, column};
}

void ScreenModel::ModelInsertChars(unsigned count) {
    unsigned room = 0;
    Character* cells = CursorRowCells(room);
    if (cells == nullptr) return;
    count = std::min(count, room);
    // The ranges can overlap, so the copy runs from the right. Inserting 3 at column 70 of 80
    // moves columns 70-76 to 73-79; what stood in 77-79 is lost and 70-72 become blank.
    std::copy_backward(cells, cells + room - count, cells + room);
    BlankCells(cells, count);
    MarkDamaged(cursor_.row);
}

void ScreenModel::ModelDeleteChars(unsigned count) {
    unsigned room = 0;
    Character* cells = CursorRowCells(room);
    if (cells == nullptr) return;
    count = std::min(count, room);
    // Here the cells move left, so a forward copy is the one that reads each cell before
    // overwriting it. Blanks come in at the right edge.
    std::copy(cells + count, cells + room, cells);
    BlankCells(cells + room - count, count);
    MarkDamaged(cursor_.row);
}

void ScreenModel::ModelEraseChars(unsigned count) {
    unsigned room = 0;
    // A zero count must stop here, since the end column below is count - 1 cells on and would
    // wrap. Nothing shifts, unlike in ModelDeleteChars.
    if (CursorRowCells(room) == nullptr || count == 0) return;
    EraseCells(cursor_.row, cursor_.column, cursor_.column + std::min(count, room) - 1);
}

void ScreenModel::ResizeModel(const ScreenSize& newTotal) {
    const ScreenSize size = AtLeastOne(newTotal);
    const bool sameWidth = size.column == total_.column;
    // Lines count from the top: the top line stays on top, and a shorter
    // screen drops the lines below the cursor before any above it.
    const unsigned cursorLine = total_.row - 1 - std::min(cursor_.row, total_.row - 1);
    const unsigned leaving = cursorLine >= size.row ? cursorLine + 1 - size.row : 0;
    // History lines carry no width of their own and are read as total_.column cells, so none may
    // outlive a change of width.
    if (!sameWidth) {
        history_.clear();
        historyHead_ = historyBack_ = 0;
    }
    std::vector<std::unique_ptr<Character[]>> rows(size.row);
    for (unsigned line = 0; line < total_.row; ++line) {
        std::unique_ptr<Character[]>& old = rows_[total_.row - 1 - line];
        if (line < leaving) {
            // Lines are visited from the top, so they enter the history in the order they would
            // have scrolled off. The array handed back is not needed.
            if (sameWidth) KeepInHistory(std::move(old));
            continue;
        }
        if (line - leaving >= size.row) break;
        std::unique_ptr<Character[]>& to = rows[size.row - 1 - (line - leaving)];
        if (sameWidth) {
            to = std::move(old);
            continue;
        }
        to = NewRow(size.column);
        BlankCells(to.get(), size.column);
        // Lines are cut or padded with blanks at the right, never rewrapped. total_ must still
        // hold the old size here, as it bounds what is read from the old row.
        std::copy_n(old.get(), std::min(size.column, total_.column), to.get());
    }
    // Rows still null lie below the old text in a taller screen.
    for (std::unique_ptr<Character[]>& row : rows) {
        if (row) continue;
        row = NewRow(size.column);
        BlankCells(row.get(), size.column);
    }
    rows_.swap(rows);
    // cursorLine - leaving is below size.row, so this cannot wrap. In the example above it is 19,
    // which puts the cursor on row 0, the bottom.
    cursor_.row = size.row - 1 - (cursorLine - leaving);
    total_ = size;
    rowDamage_.assign(total_.row, 1);
    damaged_ = true;
    // The visible size shrinks if it must but does not grow with the buffer. It has to be settled
    // before the offsets are limited against it.
    visible_ = Within(visible_, total_);
    cursor_ = Within(cursor_, {total_.row - 1, total_.column - 1});
    regionTopLeft_ = {total_.row - 1, 0};
    regionBottomRight_ = {0, total_.column - 1};
    rowOffset_ = std::min(rowOffset_, total_.row - visible_.row);
    columnOffset_ = std::min(columnOffset_, total_.column - visible_.column);
    lastLine_ = std::min(lastLine_, total_.row);
}

// --- history ------------------------------------------------------------------------

std::unique_ptr<Character[]> ScreenModel::KeepInHistory(std::unique_ptr<Character[]> line) {
    if (historyLimit_ == 0) return line;
    if (history_.size() < historyLimit_) {
        history_.push_back(std::move(line));
        return NewRow(total_.column);
    }
    std::swap(history_[historyHead_], line);
    historyHead_ = (historyHead_ + 1) % static_cast<unsigned>(history_.size());
    return line;
}

// historyHead_ must be 0 whenever the ring is not full, because KeepInHistory then appends at the
// end. Both branches restore that order: D B C with head 1 becomes B C D, and a limit of 2 then
// leaves C D.
void ScreenModel::SetHistoryLimit(unsigned lines) {
    lines = std::min(lines, MaxHistoryLines);
    if (history_.size() > lines) {
        // Oldest first, then keep the newest `lines`.
        std::rotate(history_.begin(), history_.begin() + historyHead_, history_.end());
        history_.erase(history_.begin(), history_.end() - lines);
        history_.shrink_to_fit();
        historyHead_ = 0;
    } else if (history_.size() == historyLimit_ && lines > historyLimit_) {
        // A full ring that may grow again: oldest first, so new lines append.
        std::rotate(history_.begin(), history_.begin() + historyHead_, history_.end());
        historyHead_ = 0;
    }
    historyLimit_ = lines;
    // The page shown must not start beyond the lines that remain; an emptied history makes this 0,
    // which the paging methods refuse.
    historyBack_ = std::min<unsigned>(historyBack_, static_cast<unsigned>(history_.size()));
}

unsigned ScreenModel::HistoryLines() const { return static_cast<unsigned>(history_.size()); }

// Back 1 is the newest line and back count the oldest. With D B C and head 1, back 1 gives slot 0
// (D) and back 3 gives slot 1 (B). The history must not be empty, or the remainder divides by
// zero.
unsigned ScreenModel::HistorySlot(unsigned back) const {
    const unsigned count = static_cast<unsigned>(history_.size());
    return (historyHead_ + count - back) % count;
}

const Character* ScreenModel::HistoryLine(unsigned back) const {
    // ShowHistoryPage relies on null for places past the oldest line and fills them with blanks.
    if (back == 0 || back > history_.size()) return nullptr;
    return history_[HistorySlot(back)].get();
}

// One line less than a screenful, so successive pages share a line; a one-row view still moves by
// 1.
unsigned ScreenModel::HistoryStep() const { return std::max(visible_.row, 2u) - 1; }

unsigned ScreenModel::OldestPageBack() const {
    const unsigned count = HistoryLines();
    // The furthest start that still fills the screen, with the oldest line at the top: 100 lines
    // on 25 rows give 76, showing 76 to 100. A shorter history has one page, at 1.
    return count > total_.row ? count - total_.row + 1 : 1;
}

void ScreenModel::ShowHistoryPage() {
    const Character blank{' ', static_cast<unsigned char>((scrollBackBackground_ & 0x07) << 4 |
                                                          (scrollBackForeground_ & 0x0F))};
    // Draws over the buffer's own rows, so the caller must have copied the live screen if it is
    // wanted back. Row 0 at the bottom shows line historyBack_ and higher rows show older ones.
    // Stored attributes give way to the scroll-back colours.
    for (unsigned r = 0; r < total_.row; ++r) {
        Character* row = rows_[r].get();
        const Character* line = HistoryLine(historyBack_ + r);
        if (!line) {
            std::fill_n(row, total_.column, blank);
            continue;
        }
        for (unsigned c = 0; c < total_.column; ++c) row[c] = {line[c].character, blank.attribute};
    }
    MarkAllDamaged();
}

bool ScreenModel::EnterHistory() {
    if (history_.empty()) return false;
    // A nonzero historyBack_ marks the history as entered; until then the paging methods return
    // false.
    historyBack_ = 1;
    ShowHistoryPage();
    return true;
}

bool ScreenModel::HistoryPreviousPage() {
    if (history_.empty() || historyBack_ == 0 || historyBack_ >= OldestPageBack()) return false;
    // With 25 rows visible and 100 lines the start goes 1, 25, 49, 73, 76, after which the call
    // returns false and redraws nothing.
    historyBack_ = std::min(historyBack_ + HistoryStep(), OldestPageBack());
    ShowHistoryPage();
    return true;
}

bool ScreenModel::HistoryNextPage() {
    if (history_.empty() || historyBack_ <= 1) return false;
    // Compared before subtracting, as the unsigned difference could wrap. From 76 the start goes
    // 52, 28, 4, 1.
    historyBack_ = historyBack_ > HistoryStep() + 1 ? historyBack_ - HistoryStep() : 1;
    ShowHistoryPage();
    return true;
}

bool ScreenModel::ShowHistoryLine(unsigned back) {
    if (history_.empty() || historyBack_ == 0 || back == 0) return false;
    historyBack_ = std::min(back, OldestPageBack());
    ShowHistoryPage();
    return true;
}

ScreenModel::HistoryMatch ScreenModel::FindInHistory(const std::string& text, unsigned from,
                                                     bool older) const {
    const unsigned count = HistoryLines();
    // A text wider than a line cannot match, since a match must lie within one line.
    if (text.empty() || text.size() > total_.column) return {};
    auto matchIn = [&](unsigned back) -> HistoryMatch {
        const Character* line = HistoryLine(back);
        for (unsigned c = 0; c + text.size() <= total_.column; ++c) {
            unsigned i = 0;
            while (i < text.size() && line[c + i].character == text[i]) ++i;
            // The leftmost match in a line is the one reported. The comparison is exact, so case
            // counts.
            if (i == text.size()) return {back, c};
        }
        return {};
    };
    if (older) {
        // The search starts after `from`, so passing the last match's line finds the next one.
        // Testing from < count first rejects a huge `from` whose from + 1 would wrap to 0.
        for (unsigned back = from + 1; from < count && back <= count; ++back)
            if (HistoryMatch m = matchIn(back); m.back) return m;
    } else {
        // The test comes before the decrement, so from 5 the lines tried are 4, 3, 2, 1 and never
        // 0. A `from` past the oldest line starts at the oldest.
        for (unsigned back = std::min(from, count + 1); back-- > 1;)
            if (HistoryMatch m = matchIn(back); m.back) return m;
    }
    return {};
}
