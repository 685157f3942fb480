/*
 * Keeps the program's text screen in memory and sends the terminal only what changed. Writes go
 * into cells_ and mark rows; Render composes each marked row from overlays, hint, status line and
 * cells, the earlier covering the later, and compares it with shown_, the picture last sent. The
 * screen may be larger than the terminal, which shows a view of it that follows the cursor or is
 * moved. A change draws nothing by itself: MillisecondsToFrame tells how long to wait, and Tick
 * draws when the time has come.
 */
#include "vio/shadow_screen.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "charset/cp437.h"
#include "vio/tty.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kFrameInterval = 4ms;  // the least time between two frames
constexpr auto kHintTime = 5s;
constexpr unsigned char kHintAttribute = 0x70;
constexpr unsigned char kStatusAttribute = 0x1F;  // white on blue
// The screen holds at least this many cells, so the rows of a terminal
// program that a small window cannot show come back when it grows.
constexpr unsigned kLeastRows = 25;
constexpr unsigned kLeastColumns = 80;

// PC colour number (blue is 1, red 4) to the ANSI colour number (red is 1, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// For 0x1F the text is colour 7 with the bright bit, 97, and the background is PC blue, 1, which
// is ANSI 4, so 44: ESC [ 0;97;44m. The leading 0 clears what the attribute before left on, such
// as the blinking that bit 0x80 asks for.
void AppendAttribute(std::string& out, unsigned char a) {
    int fg = a & 0x07, bg = (a >> 4) & 0x07;
    out += "\x1b[0;";
    out += std::to_string((a & 0x08 ? 90 : 30) + kAnsiColour[fg]);
    out += ';';
    out += std::to_string(40 + kAnsiColour[bg]);
    if (a & 0x80) out += ";5";
    out += 'm';
}

void AppendMove(std::string& out, unsigned row, unsigned column) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

}  // namespace

// The least size holds for the screen alone: a terminal of 20 by 60 gets a screen of 25 by 80,
// seen through a view of 20 by 60.
ShadowScreen::ShadowScreen(unsigned rows, unsigned columns, bool draw)
    : rows_(std::max(rows, kLeastRows)),
      columns_(std::max(columns, kLeastColumns)),
      cells_(static_cast<std::size_t>(rows_) * columns_, VIOCELL{' ', 0x07}),
      shown_(cells_),
      dirtyRows_(rows_, 1),
      terminalRows_(rows),
      viewRows_(rows),
      viewColumns_(columns),
      draw_(draw) {}

// Changes still waiting for their frame are drawn here, whatever time has passed since the last
// one.
ShadowScreen::~ShadowScreen() { Flush(); }

void ShadowScreen::Changed() { dirty_ = true; }

void ShadowScreen::MarkRows(unsigned first, unsigned last) {
    for (unsigned r = first; r <= last && r < rows_; ++r) dirtyRows_[r] = 1;
    // A hint over the view's bottom row gives way to what is written there.
    const unsigned bottom = viewTop_ + viewRows_ - 1;
    // With a status row the hint lies over that row, where no write to the screen can reach, so it
    // is left alone.
    if (!hint_.empty() && !hintStays_ && !HasStatusRow() && first <= bottom && last >= bottom) ClearHint();
    Changed();
}

unsigned ShadowScreen::Write(const VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    if (row >= rows_ || column >= columns_) return 1;
    std::size_t start = static_cast<std::size_t>(row) * columns_ + column;
    // A run goes on into the rows below and is cut at the end of the screen. With 80 columns, 10
    // cells from row 2, column 75 are cells 235 to 244, so rows 2 and 3 are marked.
    std::size_t n = std::min<std::size_t>(count, cells_.size() - start);
    // With no cells, start + n - 1 would name the cell before the start, or wrap round at the
    // top-left.
    if (n == 0) return 0;
    std::copy(cells, cells + n, cells_.begin() + static_cast<std::ptrdiff_t>(start));
    MarkRows(row, static_cast<unsigned>((start + n - 1) / columns_));
    return 0;
}

unsigned ShadowScreen::Fill(const VIOCELL& cell, unsigned count, unsigned row, unsigned column) {
    if (row >= rows_ || column >= columns_) return 1;
    std::size_t start = static_cast<std::size_t>(row) * columns_ + column;
    std::size_t n = std::min<std::size_t>(count, cells_.size() - start);
    if (n == 0) return 0;
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), n, cell);
    MarkRows(row, static_cast<unsigned>((start + n - 1) / columns_));
    return 0;
}

unsigned ShadowScreen::Read(VIOCELL* cells, unsigned count, unsigned row, unsigned column) {
    if (row >= rows_ || column >= columns_) return 1;
    std::size_t start = static_cast<std::size_t>(row) * columns_ + column;
    // Past the end of the screen nothing is copied, and the rest of the caller's buffer stays as
    // it was.
    std::size_t n = std::min<std::size_t>(count, cells_.size() - start);
    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), n, cells);
    return 0;
}

unsigned ShadowScreen::Scroll(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                              const VIOCELL& fill, bool up) {
    if (top >= rows_ || left >= columns_) return 1;
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, columns_ - 1);
    if (top > bottom || left > right || lines == 0) return 0;
    unsigned height = bottom - top + 1;
    // From here lines is between 1 and height. When it equals height no row is copied and the
    // whole rectangle is filled.
    lines = std::min(lines, height);
    unsigned width = right - left + 1;
    auto at = [&](unsigned r) { return cells_.begin() + static_cast<std::ptrdiff_t>(r * columns_ + left); };
    if (up) {
        // Rows are copied from the top down, so each is read before it is overwritten. Rows 2 to 6
        // moved up by 2 copy 4, 5 and 6 to 2, 3 and 4, then 5 and 6 are filled.
        for (unsigned r = top; r + lines <= bottom; ++r) std::copy_n(at(r + lines), width, at(r));
        for (unsigned r = bottom + 1 - lines; r <= bottom; ++r) std::fill_n(at(r), width, fill);
    } else {
        // Moving down needs the opposite order for the same reason. As lines is at least 1, the
        // loop ends before the unsigned r can wrap below 0.
        for (unsigned r = bottom; r >= top + lines; --r) std::copy_n(at(r - lines), width, at(r));
        for (unsigned r = top; r < top + lines; ++r) std::fill_n(at(r), width, fill);
    }
    MarkRows(top, bottom);
    return 0;
}

unsigned ShadowScreen::SetCursor(unsigned row, unsigned column) {
    if (row >= rows_ || column >= columns_) return 1;
    // Returning before FollowCursor also means that a view moved away with MoveView is not pulled
    // back when the program sets the cursor where it already is.
    if (row == cursorRow_ && column == cursorColumn_) return 0;
    cursorRow_ = row;
    cursorColumn_ = column;
    FollowCursor();
    Changed();
    return 0;
}

void ShadowScreen::GetCursor(unsigned* row, unsigned* column) {
    *row = cursorRow_;
    *column = cursorColumn_;
}

void ShadowScreen::SetCursorType(const VIOCURSORINFO& info) {
    cursorType_ = info;
    Changed();
}

VIOCURSORINFO ShadowScreen::GetCursorType() {
    return cursorType_;
}

void ShadowScreen::SetMouseReports(bool on) {
    mouse_ = on;
    Changed();
}

void ShadowScreen::Size(unsigned* rows, unsigned* columns) {
    *rows = viewRows_;
    *columns = viewColumns_;
}

bool ShadowScreen::MoveView(int rows, int columns) {
    // The sum is made signed and held at 0 before it becomes unsigned; moving up from row 0 would
    // otherwise give a huge number, which PlaceView would turn into the last position.
    long top = std::max(0L, static_cast<long>(viewTop_) + rows);
    long left = std::max(0L, static_cast<long>(viewLeft_) + columns);
    return PlaceView(static_cast<unsigned>(top), static_cast<unsigned>(left));
}

void ShadowScreen::ViewToScreen(unsigned short* row, unsigned short* column) {
    *row = static_cast<unsigned short>(*row + viewTop_);
    *column = static_cast<unsigned short>(*column + viewLeft_);
}

void ShadowScreen::FollowCursor() {
    // The view moves no further than it must: with 24 rows shown from row 0, a cursor set to row
    // 30 gives a top of 7, which puts the cursor on the view's last row.
    unsigned top = viewTop_, left = viewLeft_;
    if (cursorRow_ < top)
        top = cursorRow_;
    else if (cursorRow_ >= top + viewRows_)
        top = cursorRow_ + 1 - viewRows_;
    if (cursorColumn_ < left)
        left = cursorColumn_;
    else if (cursorColumn_ >= left + viewColumns_)
        left = cursorColumn_ + 1 - viewColumns_;
    PlaceView(top, left);
}

bool ShadowScreen::PlaceView(unsigned top, unsigned left) {
    // The screen is kept at least as large as the view, so these subtractions cannot wrap.
    top = std::min(top, rows_ - viewRows_);
    left = std::min(left, columns_ - viewColumns_);
    if (top == viewTop_ && left == viewLeft_) return false;
    viewTop_ = top;
    viewLeft_ = left;
    // Each terminal row may now show other cells, so all rows are compared again. shown_ goes by
    // terminal position and still holds, so only cells that differ are sent.
    dirtyRows_.assign(rows_, 1);
    Changed();
    return true;
}

void ShadowScreen::Resize(unsigned rows, unsigned columns) {
    // A terminal may report 0 for a size it does not know. The old size is kept, as a view without
    // rows would make viewRows_ - 1 wrap.
    if (rows == 0 || columns == 0) return;
    terminalRows_ = rows;
    viewColumns_ = columns;
    FitView();
    Reshape(std::max(rows, rows_), std::max(columns, columns_));
}

void ShadowScreen::SetScreenSize(unsigned rows, unsigned columns) {
    // The size asked for is raised to what the terminal shows, because Render and Wanted index the
    // cells by terminal position without a check of their own.
    Reshape(std::max({rows, kLeastRows, terminalRows_}), std::max({columns, kLeastColumns, viewColumns_}));
}

void ShadowScreen::FitView() {
    // A terminal of one row keeps it for the screen, and the status line is not shown.
    viewRows_ = status_ && terminalRows_ > 1 ? terminalRows_ - 1 : terminalRows_;
}

void ShadowScreen::SetStatusLine(const std::string* text) {
    const bool had = status_.has_value();
    if (text) {
        const std::string fitted = text->substr(0, viewColumns_);
        // Compared after the cut, so a text that differs only beyond the right edge causes no
        // drawing.
        if (had && *status_ == fitted) return;
        status_ = fitted;
    } else {
        if (!had) return;
        status_.reset();
    }
    statusRowDirty_ = true;
    Changed();
    // A new text redraws just its own row; only a status line that comes or goes changes the
    // height of the view and needs the full redraw Reshape brings.
    if (had == status_.has_value()) return;
    // The view gains or gives up the bottom row.
    FitView();
    Reshape(rows_, columns_);
}

void ShadowScreen::Reshape(unsigned rows, unsigned columns) {
    // Reshape is also called with the size unchanged, when only the view is new; then the cells
    // stay and just the part below runs.
    if (rows != rows_ || columns != columns_) {
        std::vector<VIOCELL> cells(static_cast<std::size_t>(rows) * columns, VIOCELL{' ', 0x07});
        for (unsigned r = 0; r < std::min(rows, rows_); ++r)
            std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(r * columns_),
                        std::min(columns, columns_),
                        cells.begin() + static_cast<std::ptrdiff_t>(r * columns));
        cells_ = std::move(cells);
        rows_ = rows;
        columns_ = columns;
        cursorRow_ = std::min(cursorRow_, rows_ - 1);
        cursorColumn_ = std::min(cursorColumn_, columns_ - 1);
    }
    // The view starts again at the top-left and goes only as far as the
    // cursor needs: a terminal that grows back shows the screen from its top.
    viewTop_ = cursorRow_ >= viewRows_ ? cursorRow_ + 1 - viewRows_ : 0;
    viewLeft_ = cursorColumn_ >= viewColumns_ ? cursorColumn_ + 1 - viewColumns_ : 0;
    // This gives shown_ the right size; its contents do not count, since shownValid_ is false and
    // Render then clears the terminal and sends each cell.
    shown_ = cells_;
    dirtyRows_.assign(rows_, 1);
    statusRowDirty_ = true;
    shownValid_ = false;
    Changed();
}

void ShadowScreen::Beep() {
    bell_ = true;
    Changed();
}

void ShadowScreen::ShowHint(const std::string& text, bool stays) {
    hint_ = text.substr(0, viewColumns_);
    hintUntil_ = std::chrono::steady_clock::now() + kHintTime;
    hintStays_ = stays;
    MarkHintRow();
}

void ShadowScreen::ClearHint() {
    if (hint_.empty()) return;
    hint_.clear();
    MarkHintRow();
}

void ShadowScreen::MarkHintRow() {
    if (HasStatusRow())
        statusRowDirty_ = true;
    else
        dirtyRows_[viewTop_ + viewRows_ - 1] = 1;
    Changed();
}

void ShadowScreen::ShowOverlay(unsigned layer, const VIOOVERLAY& overlay) {
    if (layer >= VIO_OVERLAY_LAYERS) return;
    overlays_[layer] = overlay;
    // OverlayCell reads the cells by row and column without a bounds check, so an overlay with too
    // few of them loses its incomplete rows: 100 cells of 40 columns leave 2 rows.
    if (overlay.cells.size() < static_cast<std::size_t>(overlay.rows) * overlay.columns)
        overlays_[layer].rows =
            overlay.columns ? static_cast<unsigned>(overlay.cells.size() / overlay.columns) : 0;
    dirtyRows_.assign(rows_, 1);
    statusRowDirty_ = true;
    Changed();
}

void ShadowScreen::HideOverlay(unsigned layer) {
    if (layer >= VIO_OVERLAY_LAYERS || overlays_[layer].rows == 0) return;
    overlays_[layer] = VIOOVERLAY{};
    dirtyRows_.assign(rows_, 1);
    statusRowDirty_ = true;
    Changed();
}

VIOCELL ShadowScreen::Visible(unsigned row, unsigned column) {
    if (row >= terminalRows_ || column >= viewColumns_) return VIOCELL{' ', 0x07};
    return Wanted(row, column);
}

ShadowScreen::Placed ShadowScreen::Place(const VIOOVERLAY& overlay) const {
    unsigned rows = std::min(overlay.rows, terminalRows_), columns = std::min(overlay.columns, viewColumns_);
    // One taller than the terminal shows its first rows, or at the bottom its last.
    if (overlay.place == VioPlace::BottomLine)
        return {terminalRows_ - rows, 0, rows, viewColumns_, overlay.rows - rows};
    // An overlay of 10 by 40 on a terminal of 25 by 80 starts at row 7, column 20. At the bottom,
    // one of 30 rows on those 25 skips its first 5.
    return {(terminalRows_ - rows) / 2, (viewColumns_ - columns) / 2, rows, columns, 0};
}

bool ShadowScreen::OverlayCell(unsigned row, unsigned column, VIOCELL& cell) const {
    // The highest layer is asked first, so it covers those below it.
    for (unsigned layer = VIO_OVERLAY_LAYERS; layer-- > 0;) {
        const VIOOVERLAY& overlay = overlays_[layer];
        if (overlay.rows == 0 || overlay.columns == 0) continue;
        Placed at = Place(overlay);
        if (!at.Covers(row, column)) continue;
        unsigned r = row - at.top + at.skipped, c = column - at.left;
        const VIOCELL* cells = &overlay.cells[static_cast<std::size_t>(r) * overlay.columns];
        // An overlay at the bottom covers the terminal's full width; beyond its own columns it
        // goes on as blanks in the attribute of that row's last cell.
        cell = c < overlay.columns ? cells[c] : VIOCELL{' ', cells[overlay.columns - 1].attribute};
        return true;
    }
    return false;
}

VIOCELL ShadowScreen::Wanted(unsigned row, unsigned column) const {
    if (VIOCELL cell; OverlayCell(row, column, cell)) return cell;
    if (!hint_.empty() && row == terminalRows_ - 1)
        return VIOCELL{column < hint_.size() ? hint_[column] : ' ', kHintAttribute};
    if (row >= viewRows_)
        return VIOCELL{status_ && column < status_->size() ? (*status_)[column] : ' ', kStatusAttribute};
    return cells_[static_cast<std::size_t>(viewTop_ + row) * columns_ + viewLeft_ + column];
}

std::string ShadowScreen::Render() {
    std::string out;
    if (!shownValid_) out += "\x1b[0m\x1b[2J";
    // No attribute equals -1, so the first cell sent in a frame sets its own and nothing is
    // assumed about what the terminal had.
    int attribute = -1;
    char utf8[4];
    const unsigned columns = viewColumns_;
    for (unsigned r = 0; r < terminalRows_; ++r) {
        if (!TakeRowMark(r)) continue;
        VIOCELL* shownRow = &shown_[static_cast<std::size_t>(r) * columns_];
        // One run is sent from the first to the last changed cell: with changes in columns 3 and
        // 40, all of 3 to 40 go out after a single cursor move.
        unsigned first = columns, last = 0;
        for (unsigned c = 0; c < columns; ++c) {
            VIOCELL w = Wanted(r, c);
            if (!shownValid_ || w.character != shownRow[c].character ||
                w.attribute != shownRow[c].attribute) {
                first = std::min(first, c);
                last = c;
            }
        }
        if (first == columns) continue;
        AppendMove(out, r, first);
        for (unsigned c = first; c <= last; ++c) {
            VIOCELL w = Wanted(r, c);
            if (w.attribute != attribute) {
                AppendAttribute(out, w.attribute);
                attribute = w.attribute;
            }
            out.append(utf8,
                       cp437::EncodeUtf8(cp437::ToUnicode(static_cast<unsigned char>(w.character)), utf8));
            shownRow[c] = w;
        }
    }
    shownValid_ = true;
    if (bell_) {
        out += '\a';
        bell_ = false;
    }
    // Mode 1002 reports buttons and movement with a button held; 1006 selects the SGR form of
    // report that the input decoder reads.
    if (mouse_ != shownMouse_) {
        out += mouse_ ? "\x1b[?1002h\x1b[?1006h" : "\x1b[?1002l\x1b[?1006l";
        shownMouse_ = mouse_;
    }
    // Cursor: hidden by attribute -1; a start line in the upper half of the
    // cell is a block, else an underline.
    unsigned cursorRow = 0, cursorColumn = 0;
    bool overlayCursor = false;
    const bool cursorInView = CursorOnView(cursorRow, cursorColumn, overlayCursor);
    std::string cursor;
    // An overlay's cursor shows even while the program has hidden its own.
    if (overlayCursor) {
        cursor = "\x1b[2 q\x1b[?25h";
    } else if (cursorType_.attr == 0xFFFF || !cursorInView) {
        cursor = "\x1b[?25l";
    } else {
        // A negative yStart is a percentage of the cell's height, any other a line out of 16: 13
        // gives 81, an underline, and 0 gives 0, a block.
        int start = cursorType_.yStart < 0 ? -cursorType_.yStart : cursorType_.yStart * 100 / 16;
        cursor = start < 50 ? "\x1b[2 q\x1b[?25h" : "\x1b[4 q\x1b[?25h";
    }
    // Drawing leaves the terminal's cursor wherever the last cell went, so a frame with any output
    // puts it back; one without output moves it only when its place has changed.
    if (cursorInView &&
        (!out.empty() || cursorRow != shownCursorRow_ || cursorColumn != shownCursorColumn_)) {
        AppendMove(out, cursorRow, cursorColumn);
        shownCursorRow_ = cursorRow;
        shownCursorColumn_ = cursorColumn;
    } else if (!cursorInView) {
        shownCursorRow_ = shownCursorColumn_ = ~0u;  // drawn again when it comes back
    }
    if (cursor != shownCursor_) {
        out += cursor;
        shownCursor_ = cursor;
    }
    dirty_ = false;
    return out;
}

// Reading a mark clears it, so Render has to deal with the row in the same pass.
bool ShadowScreen::TakeRowMark(unsigned row) {
    if (row >= viewRows_) return std::exchange(statusRowDirty_, false);
    return std::exchange(dirtyRows_[viewTop_ + row], 0) != 0;
}

bool ShadowScreen::CursorOnView(unsigned& row, unsigned& column, bool& overlayCursor) const {
    for (unsigned layer = VIO_OVERLAY_LAYERS; layer-- > 0;) {
        const VIOOVERLAY& overlay = overlays_[layer];
        // The highest overlay with a cursor decides alone: if that cursor is out of sight, none is
        // shown, not even the program's.
        if (overlay.rows == 0 || !overlay.hasCursor) continue;
        Placed at = Place(overlay);
        row = at.top + overlay.cursorRow - at.skipped;
        column = at.left + overlay.cursorColumn;
        // For a cursor in a row skipped at the top, the unsigned row has wrapped round; the first
        // test refuses it.
        overlayCursor = overlay.cursorRow >= at.skipped && at.Covers(row, column);
        return overlayCursor;
    }
    if (cursorRow_ < viewTop_ || cursorRow_ >= viewTop_ + viewRows_ || cursorColumn_ < viewLeft_ ||
        cursorColumn_ >= viewLeft_ + viewColumns_)
        return false;
    row = cursorRow_ - viewTop_;
    column = cursorColumn_ - viewLeft_;
    VIOCELL covered;
    return !OverlayCell(row, column, covered);
}

void ShadowScreen::Flush() {
    if (!draw_) return;
    std::string frame = Render();
    if (frame.empty()) return;
    tty::WriteAll(frame.data(), frame.size());
    // Only a frame drawn holds the next one back.
    lastFrame_ = Clock::now();
}

int ShadowScreen::MillisecondsToFrame(Clock::time_point now) const {
    auto until = [now](Clock::time_point at) {
        // Rounded up, so that 3.2 ms left gives 4 and the Tick after the wait does not come too
        // early. Rounding down would end in waits of 0 with nothing yet to draw.
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(at - now).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
    };
    int wait = -1;
    if (dirty_ && draw_) wait = until(lastFrame_ + kFrameInterval);
    // The nearer of frame and hint end wins; -1 means no frame is due and has to be kept out of
    // min, which would choose it.
    if (!hint_.empty() && !hintStays_) wait = wait < 0 ? until(hintUntil_) : std::min(wait, until(hintUntil_));
    return wait;
}

void ShadowScreen::Tick(Clock::time_point now) {
    // The hint goes first: ClearHint marks the screen changed, so the same call can already draw
    // the row without it.
    if (!hint_.empty() && !hintStays_ && now >= hintUntil_) ClearHint();
    if (dirty_ && now >= lastFrame_ + kFrameInterval) Flush();
}
