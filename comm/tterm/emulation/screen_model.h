// termbase: the screen model of a terminal: its rows, cursor, scroll region,
// view of the buffer, pen, damage and history, with the named operations
// that read and change them. Terminal (terminal.h) is the model with the
// terminal's screen operations, hooks and link to the host.
//
// Coordinates: rows are counted from the bottom. Row 0 is the bottom line of
// the buffer, Total().row - 1 its top line; columns count from 0 at the left.
// The window shows Visible().row x Visible().column cells from the view
// offsets (RowOffset(), ColumnOffset()). The scroll region is held as buffer
// positions of its corners and spans the whole buffer until an emulation
// sets margins.
//
// Cells are {code page 437 character, PC colour attribute}: foreground bits
// 0-3, background bits 4-6, blink bit 7. The current attribute is derived from
// the colours and the flags: underline draws the foreground in the underline
// colour (a colour text cell cannot underline), reverse swaps foreground and
// background, bold sets the foreground's intensity bit. Blank cells written
// by erases and scrolls carry the current attribute.
//
// Rows: each model row is a buffer of its own and the model holds them by
// pointer, so a scroll of the whole buffer, or of a region as wide as the
// buffer, moves pointers, never cells (a region narrower than the buffer
// copies its part of each row). Every model step marks the rows it changed;
// a front end that draws after a run of operations takes the damaged rows
// with TakeDamage() and redraws only those.
//
// History: lines that scroll off the top of the buffer (ScrollUp, and
// ScrollRegionUp when the region is the whole buffer) go into a ring of the
// `history` most recent lines (at most MaxHistoryLines). The row that leaves
// the screen becomes the history line as it is, and once the ring is full
// the oldest line's buffer becomes the new blank row, so scrolling copies no
// cells; the ring grows only as lines arrive, so an idle terminal holds no
// history memory. Scroll-back paging over it:
// - EnterHistory() fills the buffer with the page just before the screen: its
//   bottom row is the newest history line, the lines above it older ones;
//   rows above the oldest line are blank. It returns false, changing nothing,
//   when the history is empty.
// - HistoryPreviousPage() moves one step older, HistoryNextPage() one step
//   newer. A step is visible rows - 1 lines (one line of the old page stays in
//   view for context; at least 1). Both are bounded: the oldest page is the
//   one whose top row shows the oldest line, and a step past the newest page
//   stays on the newest history page; at either end they return false and
//   leave the buffer as it is. ShowHistoryLine() shows (draws anew) the page
//   that has a given history line on its bottom row, within the same bounds.
// - FindInHistory() looks for a text in the history lines, line by line,
//   older or newer than a given one.
// - History pages are shown in the scroll-back colours.
// The front end saves the live rows before EnterHistory() (Row() gives each)
// and writes them back when it leaves scroll-back; output is paused meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ScreenSize {
    std::uint32_t row;
    std::uint32_t column;
};

#pragma pack(push, 1)
struct Character {
    char character;
    unsigned char attribute;
};
#pragma pack(pop)
static_assert(sizeof(Character) == 2);

class ScreenModel {
public:
    ScreenModel(const ScreenModel&) = delete;
    ScreenModel& operator=(const ScreenModel&) = delete;

    // Cells of buffer row r (0 = bottom), total.column of them; null when r is
    // outside the buffer.
    Character* Row(unsigned r);
    const Character* Row(unsigned r) const;
    // One cell; a blank in attribute 0 when outside the buffer.
    Character CellAt(unsigned row, unsigned column) const;

    // Attributes and colours. UpdateColourAttribute() derives the colour
    // attribute from foreground and background and then the current
    // attribute; UpdateAttribute() derives the current attribute from the
    // colour attribute and the flags.
    void UpdateColourAttribute();
    void UpdateAttribute();
    // After a settings file: ApplySettings() brings the underline and
    // scroll-back colours into range, ApplyColours() recomputes the colour and
    // current attributes.
    void ApplySettings();
    void ApplyColours();
    // The front end's colour set (normal, bold, underline, reverse, blink
    // cell attributes), kept for its drawing.
    void SetDefaultColours(const unsigned char colours[5]);
    // Scroll-back paging; see the header comment.
    bool EnterHistory();
    bool HistoryPreviousPage();
    bool HistoryNextPage();
    bool ShowHistoryLine(unsigned back);
    // The front end has put the live rows back.
    void LeaveHistory() { historyBack_ = 0; }
    struct HistoryMatch {
        unsigned back = 0;  // the history line (1 = newest); 0: not found
        unsigned column = 0;
    };
    // The nearest history line beyond `from` (older: from + 1 on; newer:
    // from - 1 down to 1; from 0 with older starts at the newest) whose
    // characters hold `text`, and the first column where it starts there.
    HistoryMatch FindInHistory(const std::string& text, unsigned from, bool older) const;
    unsigned HistoryLines() const;
    // The history line `back` lines before the screen (1 = the newest),
    // total.column cells; null outside the history.
    const Character* HistoryLine(unsigned back) const;
    // The history line on the bottom row of the page shown (1 = newest), 0
    // while no history page is shown.
    unsigned HistoryPosition() const { return historyBack_; }
    // The most lines the history keeps; a smaller limit drops the oldest.
    static constexpr unsigned MaxHistoryLines = 100000;
    static constexpr unsigned DefaultHistoryLines = 10000;
    void SetHistoryLimit(unsigned lines);
    unsigned HistoryLimit() const { return historyLimit_; }

    // Damage: calls draw(row) for every row changed since the last call,
    // from the top row down, and forgets them.
    template <class Draw>
    void TakeDamage(Draw draw) {
        if (!damaged_) return;
        damaged_ = false;
        for (unsigned r = total_.row; r-- > 0;)
            if (rowDamage_[r]) {
                rowDamage_[r] = 0;
                draw(r);
            }
    }
    bool HasDamage() const { return damaged_; }
    // For a front end that changed cells through Row() and draws them later.
    void MarkDamaged(unsigned row);
    void MarkAllDamaged();

    // --- the state, read through these and changed only by named operations ---

    // The buffer's size, and the window's view of it: visible rows and
    // columns from the view offsets (row and column of the view's bottom-left
    // buffer cell).
    const ScreenSize& Visible() const { return visible_; }
    const ScreenSize& Total() const { return total_; }
    // The window's size in cells, kept within the buffer (at least 1 x 1);
    // the view offsets stay within what the buffer leaves.
    void SetVisible(ScreenSize size);
    unsigned RowOffset() const { return rowOffset_; }
    unsigned ColumnOffset() const { return columnOffset_; }
    // Kept within total - visible.
    void SetRowOffset(unsigned offset);
    void SetColumnOffset(unsigned offset);

    // The model's cursor; MoveCursor() places it.
    const ScreenSize& Cursor() const { return cursor_; }
    // The scroll region's corners as buffer positions; SetRegion takes them
    // as given (the model steps clamp them to the buffer).
    const ScreenSize& RegionTopLeft() const { return regionTopLeft_; }
    const ScreenSize& RegionBottomRight() const { return regionBottomRight_; }
    void SetRegion(ScreenSize topLeft, ScreenSize bottomRight);
    // The last line (1-based from the top) a cursor move may reach.
    unsigned LastLine() const { return lastLine_; }
    void SetLastLine(unsigned line) { lastLine_ = line; }

    // The attribute flags of new cells; UpdateAttribute() applies a change.
    struct Style {
        int bold = 0, reverse = 0, underline = 0, blink = 0;
    };
    const Style& CurrentStyle() const { return style_; }
    void SetStyle(const Style& style) { style_ = style; }
    void SetBold(int on) { style_.bold = on; }
    void SetReverse(int on) { style_.reverse = on; }
    void SetUnderline(int on) { style_.underline = on; }
    void SetBlink(int on) { style_.blink = on; }
    // PC colour numbers of new cells; UpdateColourAttribute() applies a change.
    unsigned Foreground() const { return foreground_; }
    unsigned Background() const { return background_; }
    void SetForeground(unsigned colour) { foreground_ = colour; }
    void SetBackground(unsigned colour) { background_ = colour; }
    // Settings' colours, brought into range by ApplySettings().
    unsigned UnderlineColour() const { return underlineColour_; }
    void SetUnderlineColour(unsigned colour) { underlineColour_ = colour; }
    unsigned ScrollBackForeground() const { return scrollBackForeground_; }
    unsigned ScrollBackBackground() const { return scrollBackBackground_; }
    void SetScrollBackColours(unsigned foreground, unsigned background);
    unsigned char ColourAttribute() const { return colourAttribute_; }    // foreground and background only
    unsigned char CurrentAttribute() const { return currentAttribute_; }  // what new cells get
    const unsigned char* DefaultColours() const { return defaultColours_; }

    // The cursor right by count, stopping at the last column: the
    // emulation's step after a WriteString().
    void AdvanceCursor(unsigned count);
    // Blank buffer, cursor top-left, region the whole buffer, offsets 0.
    void ClearAll();

protected:
    // A size of 0 rows or columns is taken as 1; the visible size is kept
    // within the total size. The buffer starts blank, the cursor top-left.
    ScreenModel(ScreenSize& visible, ScreenSize& total, unsigned history);
    ~ScreenModel() = default;

    // Model steps. The terminal's virtual operations are built from them;
    // front ends and emulations use them only as terminal.h allows.
    void PlaceCursor(unsigned row, unsigned column);  // ignored outside the buffer
    void StoreChar(char c);
    void StoreString(const char* text, int length);
    void StoreStringAt(const char* text, int length, unsigned row, unsigned column);
    void EraseCells(unsigned row, unsigned fromColumn, unsigned toColumn);  // both ends included
    void EraseModelRow(unsigned row, unsigned count);                       // rows row .. row + count - 1
    void EraseModelToEndOfScreen();
    void EraseModelToCursor();
    void ClearModel();
    void FillModel(char c);
    void SwitchModelColours();
    void ModelScrollUp(unsigned lines);
    void ModelScrollDown(unsigned lines);
    void ModelRegionUp();
    void ModelRegionDown();
    void ModelInsertLine();
    void ModelDeleteLine();
    void ModelInsertChars(unsigned count);
    void ModelDeleteChars(unsigned count);
    void ModelEraseChars(unsigned count);
    // New buffer size, as terminal.h's Resize() tells.
    void ResizeModel(const ScreenSize& total);
    // The cursor's row and the cells from the cursor to its end (0: no such row).
    Character* CursorRowCells(unsigned& cellsToEnd);
    // Moves the view offsets as little as needed to show the cell; true when
    // they moved, and the front end must then draw the whole view.
    bool FollowIntoView(unsigned row, unsigned column);

private:
    struct Region {
        unsigned top, bottom, left, right;  // buffer rows (top >= bottom) and columns
    };
    Region ClampedRegion() const;
    bool RegionIsWholeBuffer(const Region& region) const;
    Character Blank() const;
    void BlankCells(Character* cells, unsigned count) const;
    void MoveRowPart(unsigned toRow, unsigned fromRow, unsigned left, unsigned right);
    // Rotates the rows bottom .. top (inclusive) by one: up moves each row's
    // contents one row higher and brings the top row's buffer to the bottom.
    void RotateRows(unsigned bottom, unsigned top, bool up);
    // The region's columns of rows bottom .. top move one row, as RotateRows
    // has it; the row they leave is blanked.
    void ShiftRows(const Region& region, unsigned bottom, unsigned top, bool up);
    // The buffer of a row that leaves the top of the screen goes into the
    // history; what comes back is a buffer for the new row (not yet blank).
    std::unique_ptr<Character[]> KeepInHistory(std::unique_ptr<Character[]> line);
    unsigned HistorySlot(unsigned back) const;
    void ShowHistoryPage();
    unsigned HistoryStep() const;
    unsigned OldestPageBack() const;
    std::unique_ptr<Character[]> NewRow(unsigned columns) const;

    ScreenSize visible_;
    ScreenSize total_;
    ScreenSize cursor_;             // starts at the top-left
    ScreenSize regionTopLeft_;      // buffer row and column of the scroll region's top-left corner
    ScreenSize regionBottomRight_;  // and of its bottom-right corner
    unsigned rowOffset_ = 0;
    unsigned columnOffset_ = 0;
    unsigned lastLine_;

    Style style_;
    unsigned foreground_ = 7, background_ = 0;
    unsigned underlineColour_ = 2;
    unsigned scrollBackForeground_ = 7, scrollBackBackground_ = 0;
    unsigned char colourAttribute_ = 0x07;
    unsigned char currentAttribute_ = 0x07;
    unsigned char defaultColours_[5] = {0x07, 0x0E, 0x0D, 0x70, 0x0C};

    std::vector<std::unique_ptr<Character[]>> rows_;  // model row r, total.column cells each
    std::vector<unsigned char> rowDamage_;            // by model row
    bool damaged_ = true;
    std::vector<std::unique_ptr<Character[]>> history_;  // ring, grown up to historyLimit_
    unsigned historyLimit_;
    unsigned historyHead_ = 0;  // once full: the oldest line, where the next one goes
    unsigned historyBack_ = 0;  // history line shown on the bottom row: 1 = newest
};
