// termbase: the screen model that an emulation drives and a front end draws,
// with the pipes, locks and key object of a terminal.
//
// The parts: a Terminal is the model and the terminal's link to the host; an
// emulation (ANSUBTerm and the VT100 family) is an object of its own that
// drives one Terminal through its screen operations and reads its state
// (TerminalEmulation is what the terminal asks of it); a front end (VIOTerm,
// PMTerm) is a Terminal that overrides the screen operations to draw what
// they change. A program's main makes the front end, then its emulation
// over it, which attaches itself; a Terminal with no front end takes an
// emulation just as well (tests, benchmarks, the host's capture).
//
// The contract between emulation and front end:
// - The virtual screen operations (MoveCursor ... DeleteLine) do the model
//   step themselves and then draw. Terminal's own versions do only the model
//   step, so an emulation runs unchanged against a front end that draws
//   nothing. A front end overrides each one, calls Terminal::X() for the
//   model step and then draws the change.
// - Emulations call only the virtual operations for anything that changes the
//   model, never a model step followed by the virtual operation (that would
//   apply the change twice). The exceptions are the cursor step
//   AdvanceCursor() after WriteString(), which no virtual operation does, and
//   EraseCells() before a text write, which the write then overwrites anyway.
// - The emulation tells the front end what is not on the screen through the
//   front end's hooks (Beep, SetLED, OscReceived, PrivateModeRequested);
//   Terminal's own versions ignore them.
// - Every buffer access is bounds-checked: a row or column outside the buffer
//   changes nothing.
//
// Coordinates: rows are counted from the bottom. Row 0 is the bottom line of
// the buffer, Total().row - 1 its top line; columns count from 0 at the left.
// The window shows Visible().row x Visible().column cells from the view
// offsets (RowOffset(), ColumnOffset()). The scroll region is held as buffer positions of its corners
// and spans the whole buffer until an emulation sets margins.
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
//
// Ownership: the terminal owns the key object, both pipes and every lock
// and event it holds, whoever made them. It makes the message pipe client
// (named "CommMsgPipe", not opened: the front end opens it) and the screen
// mutex; the emulation
// makes the data pipe and hands it over, and the front end reads it and
// hands the bytes on through Receive(). The pipe event and the screen mutex
// serve the ANSI engine's stand-alone write loop alone (ansub_term.h); the
// front ends read and draw on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KEY_OBJECT;
class NamedPipe;
class NamedDuplexMessagePipe;
class EventSemaphore;
class MutexSemaphore;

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

// What a terminal asks of the emulation attached to it.
class TerminalEmulation {
public:
    virtual ~TerminalEmulation() = default;
    // Bytes from the line, as the front end read them from the data pipe.
    virtual void Receive(const unsigned char* bytes, unsigned length) = 0;
    // The emulation's type name ("vt100", "ansi").
    virtual const char* GetTermName() = 0;
};

class Terminal {
public:
    // A size of 0 rows or columns is taken as 1; the visible size is kept
    // within the total size. The buffer starts blank, the cursor top-left.
    Terminal(ScreenSize& visible, ScreenSize& total, unsigned history);
    virtual ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Screen operations, in slot order; the front end overrides 1-26.
    virtual void MoveCursor(ScreenSize& position);  // cursor := position
    virtual void MoveCursor(unsigned row, unsigned column);
    virtual void HideCursor();                               // no model step
    virtual void ShowCursor();                               // no model step
    virtual void UpdateCursor();                             // no model step
    virtual void WriteChar(char c);                          // store at the cursor; cursor stays
    virtual void WriteCharAt(char c, ScreenSize& position);  // store there; cursor stays
    virtual void WriteCharAt(char c, unsigned row, unsigned column);
    virtual void WriteString(char* text, int length);  // store at the cursor, clipped at the row end
    virtual void WriteStringAt(char* text, int length, ScreenSize& position);
    virtual void WriteStringAt(char* text, int length, unsigned row, unsigned column);
    virtual void ScrollUp(unsigned lines);    // whole buffer; top lines to the history
    virtual void ScrollDown(unsigned lines);  // whole buffer; bottom lines lost
    virtual void ScrollRegionUp(unsigned lines);
    virtual void ScrollRegionDown(unsigned lines);
    virtual void InsertLine(unsigned lines);  // at the cursor row, inside the region
    virtual void ClearScreen();               // blank buffer
    virtual void EScreen();                   // buffer of 'E' (alignment pattern)
    virtual void ColorSwitchScreen();         // swap every cell's colours
    virtual void EraseToEOL();                // cursor column to the last column
    virtual void UpdateLine();                // no model step
    virtual void UpdateLine(unsigned row);    // no model step
    virtual void EraseToEndOfScreen();        // from the cursor to the bottom-right
    virtual void EraseToCursor();             // from the top-left to the cursor
    virtual void EraseLineToCursor();         // column 0 to the cursor column
    virtual void EraseCursorLine();
    // Editing in the cursor's row, which the front end overrides too; the
    // cursor stays, counts are cut to the cells from the cursor to the
    // row's end, and the blanks are the current colours' (as an erase's).
    virtual void InsertChars(unsigned count);  // blanks at the cursor, the rest moved right and cut at the edge
    virtual void DeleteChars(unsigned count);  // the cells after them moved left, blanks at the row's end
    virtual void EraseChars(unsigned count);   // blanked where they are
    virtual void DeleteLine(
        unsigned lines);  // at the cursor row, inside the region; blank lines at its bottom
    // New buffer size, kept from the top as a window's terminal does: the
    // top line stays on top and the cells that fit stay where they were; a
    // shorter buffer drops the lines below the cursor first, then the top
    // ones, which go to the history (the cursor keeps its line). The
    // region, offsets and maximum line are brought inside the new size, and
    // the history is emptied when the width changes.
    virtual void Resize(ScreenSize& total);
    // The front end's hooks; Terminal's own versions do nothing. The bell;
    virtual void Beep(unsigned frequency, unsigned milliseconds);
    // keyboard LEDs 1-4;
    virtual void SetLED(int led);
    virtual void ResetLED(int led);
    // an OSC string the host sent, whole (the window title may come in one);
    virtual void OscReceived(std::string_view text);
    // a DEC private mode the emulation does not keep itself (the mouse
    // reports, 9 and 1000-1006).
    virtual void PrivateModeRequested(int mode, bool set);

    // The emulation that drives this terminal; it attaches itself as it is
    // made and detaches as it goes.
    void Attach(TerminalEmulation* emulation) { emulation_ = emulation; }
    // Bytes from the line to the emulation (dropped while there is none).
    void Receive(const unsigned char* bytes, unsigned length) {
        if (emulation_) emulation_->Receive(bytes, length);
    }
    // The emulation's type name; "" without one.
    const char* GetTermName() const { return emulation_ ? emulation_->GetTermName() : ""; }

    // Cells of buffer row r (0 = bottom), total.column of them; null when r is
    // outside the buffer.
    Character* Row(unsigned r);
    const Character* Row(unsigned r) const;
    // One cell; a blank in attribute 0 when outside the buffer.
    Character CellAt(unsigned row, unsigned column) const;

    // Line output to the host through the data pipe; length 0 means up to
    // the terminating zero. Nothing is sent while
    // there is no data pipe. Keys and pastes wait for room in the pipe while
    // the terminal runs, and no longer, so a host that has stopped reading
    // never holds up the terminal's end.
    void SendToHost(char* text, int length);
    void SendByteToHost(char c);
    // Pasted text in UTF-8, sent as SendToHost sends keys but in the line's
    // character set (host_link/line_text.h) rather than as code page 437.
    void SendTextToHost(std::string_view utf8Text);
    // The emulation's answers to the host (answerback, reports) never wait:
    // one that finds the pipe full is dropped, so a line that asks without
    // end and never reads cannot stop the screen.
    void AnswerHost(const char* text, int length);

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
    // Clears the running flag: every loop of the terminal ends.
    void Stop();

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

    // The key program, owned from here on (the previous one is deleted).
    KEY_OBJECT* KeyObject() const { return keyObject_.get(); }
    void SetKeyObject(KEY_OBJECT* keys);
    // False once Stop() was called.
    bool Running() const { return running_ != 0; }

    // The pipes to the host and the stand-alone engine's event and lock. The
    // emulation makes the data pipe, and the stand-alone engine the event of
    // its write loop, and hands them over; the terminal owns them from then on.
    NamedPipe* DataPipe() const { return dataPipe_.get(); }
    void SetDataPipe(NamedPipe* pipe);
    NamedDuplexMessagePipe* MessagePipe() const { return messagePipe_.get(); }
    EventSemaphore* PipeEvent() const { return pipeEvent_.get(); }
    void SetPipeEvent(EventSemaphore* event);
    MutexSemaphore* ScreenMutex() const { return screenMutex_.get(); }

    // The cursor right by count, stopping at the last column: the
    // emulation's step after a WriteString().
    void AdvanceCursor(unsigned count);
    // Blank buffer, cursor top-left, region the whole buffer, offsets 0.
    void ClearAll();

protected:
    // Model steps. The virtual operations above are built from them; front
    // ends and emulations use them only as the header comment allows.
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
    // The cursor's row and the cells from the cursor to its end (0: no such row).
    Character* CursorRowCells(unsigned& cellsToEnd);
    // Moves the view offsets as little as needed to show the cell; true when
    // they moved, and the front end must then draw the whole view.
    bool FollowIntoView(unsigned row, unsigned column);

private:
    // Bytes for the line, whole.
    void WriteToHost(const std::string& bytes);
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
    // The buffer of a row that leaves the top of the screen goes into the
    // history; what comes back is a buffer for the new row (not yet blank).
    std::unique_ptr<Character[]> KeepInHistory(std::unique_ptr<Character[]> line);
    unsigned HistorySlot(unsigned back) const;
    void ShowHistoryPage();
    unsigned HistoryStep() const;
    unsigned OldestPageBack() const;
    std::unique_ptr<Character[]> NewRow(unsigned columns) const;

    TerminalEmulation* emulation_ = nullptr;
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

    std::unique_ptr<KEY_OBJECT> keyObject_;
    std::atomic<int> running_{1};
    std::unique_ptr<NamedPipe> dataPipe_;
    std::unique_ptr<NamedDuplexMessagePipe> messagePipe_;
    std::unique_ptr<EventSemaphore> pipeEvent_;
    std::unique_ptr<MutexSemaphore> screenMutex_;

    std::vector<std::unique_ptr<Character[]>> rows_;     // model row r, total.column cells each
    std::vector<unsigned char> rowDamage_;                // by model row
    bool damaged_ = true;
    std::vector<std::unique_ptr<Character[]>> history_;  // ring, grown up to historyLimit_
    unsigned historyLimit_;
    unsigned historyHead_ = 0;  // once full: the oldest line, where the next one goes
    unsigned historyBack_ = 0;  // history line shown on the bottom row: 1 = newest
};
