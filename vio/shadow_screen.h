// The screen as the program last wrote it, and the frames that bring the
// user's terminal up to date with it: changed runs of cells, the cursor and
// the terminal modes, drawn at most once every few milliseconds, so a writer
// only ever copies cells. The program's event loop asks how long until the
// next frame is due and calls Tick() then; nothing here has a thread or a
// lock of its own.
//
// A user's terminal smaller than the screen is a window onto it: the view
// follows the cursor whenever the cursor moves, and can be moved by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vio/vio.h"

class ShadowScreen {
public:
    using Clock = std::chrono::steady_clock;

    ShadowScreen(unsigned rows, unsigned columns, bool draw);
    ~ShadowScreen();
    ShadowScreen(const ShadowScreen&) = delete;
    ShadowScreen& operator=(const ShadowScreen&) = delete;

    // Cell runs continue on the following rows; 1 when (row, column) is off the screen.
    // The screen is the user's terminal, but never smaller than 25 x 80.
    unsigned Write(const VIOCELL* cells, unsigned count, unsigned row, unsigned column);
    unsigned Fill(const VIOCELL& cell, unsigned count, unsigned row, unsigned column);
    unsigned Read(VIOCELL* cells, unsigned count, unsigned row, unsigned column);
    unsigned Scroll(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines,
                    const VIOCELL& fill, bool up);
    unsigned SetCursor(unsigned row, unsigned column);
    void GetCursor(unsigned* row, unsigned* column);
    void SetCursorType(const VIOCURSORINFO& info);
    VIOCURSORINFO GetCursorType();
    void SetMouseReports(bool on);
    void Size(unsigned* rows, unsigned* columns);
    // Moves the view by rows (down) and columns (right), within the screen;
    // false when it is already at that edge.
    bool MoveView(int rows, int columns);
    // A position on the user's terminal as a position on the screen.
    void ViewToScreen(unsigned short* row, unsigned short* column);
    // The user's terminal changed size: everything is drawn again.
    void Resize(unsigned rows, unsigned columns);
    // The program's screen size: the cells held become that many (never
    // fewer than 25 x 80 or than the user's terminal shows), those outside
    // are dropped, and everything is drawn again.
    void SetScreenSize(unsigned rows, unsigned columns);
    void Beep();
    // A hint goes at the first key, a change of its line or after a few
    // seconds; one that stays goes only at the first key. It covers the
    // status line when there is one, else the view's bottom row.
    void ShowHint(const std::string& text, bool stays = false);
    void ClearHint();
    // The status line: the user's terminal's bottom row, below the view,
    // which is one row shorter while it is there (Size() says so); a
    // terminal of one row has none. Null takes it away.
    void SetStatusLine(const std::string* text);
    // Overlays (vio.h): drawn over the cells, which they leave as they are.
    void ShowOverlay(unsigned layer, const VIOOVERLAY& overlay);
    void HideOverlay(unsigned layer);
    // What the user's terminal shows at one of its positions: a cell of the
    // screen, or of the hint or an overlay over it.
    VIOCELL Visible(unsigned row, unsigned column);
    // Draws what is pending now.
    void Flush();
    // The frame timer: milliseconds until a frame is due or the hint is to
    // go (-1: nothing to do), and the step that does what is due by `now`.
    int MillisecondsToFrame(Clock::time_point now) const;
    void Tick(Clock::time_point now);

private:
    // Builds the output for one frame.
    std::string Render();
    // Asks for a frame.
    void Changed();
    void MarkRows(unsigned first, unsigned last);
    // Holds rows x columns cells, keeping those that fit.
    void Reshape(unsigned rows, unsigned columns);
    void ClearHintLocked();
    // The cell wanted at a position of the user's terminal.
    VIOCELL Wanted(unsigned row, unsigned column) const;
    // Moves the view so it shows the cursor.
    void FollowCursor();
    // Moves the view to the given top-left screen cell, within the screen.
    bool PlaceView(unsigned top, unsigned left);
    // The view's rows left by the status line.
    void FitView();
    bool HasStatusRow() const { return viewRows_ < terminalRows_; }
    // Whether a row of the user's terminal is to be drawn again, and its mark cleared.
    bool TakeRowMark(unsigned row);
    void MarkHintRow();
    // Where an overlay lies on the user's terminal now.
    struct Placed {
        unsigned top, left, rows, columns;
        unsigned skipped;  // the overlay's rows above those shown
        bool Covers(unsigned row, unsigned column) const {
            return row >= top && row < top + rows && column >= left && column < left + columns;
        }
    };
    Placed Place(const VIOOVERLAY& overlay) const;
    // The overlay cell at a position of the user's terminal, if one covers it.
    bool OverlayCell(unsigned row, unsigned column, VIOCELL& cell) const;
    // The cursor's position on the user's terminal and whether it is there
    // to be shown, overlays considered (`overlayCursor`: an overlay's, shown
    // whatever the program's cursor type).
    bool CursorOnView(unsigned& row, unsigned& column, bool& overlayCursor) const;

    unsigned rows_, columns_;              // the cells held
    std::vector<VIOCELL> cells_;           // what the program wrote
    std::vector<VIOCELL> shown_;           // what the terminal shows, by terminal position
    std::vector<char> dirtyRows_;          // by screen row
    unsigned terminalRows_;                // the user's terminal's rows
    unsigned viewRows_, viewColumns_;      // of them those that show the screen, and its columns
    unsigned viewTop_ = 0, viewLeft_ = 0;  // the screen cell at its top-left
    bool dirty_ = false;
    bool shownValid_ = false;  // false: the terminal's contents are unknown
    unsigned cursorRow_ = 0, cursorColumn_ = 0;
    VIOCURSORINFO cursorType_{-90, -100, 0, 0};
    std::string shownCursor_;  // cursor modes last sent
    unsigned shownCursorRow_ = ~0u, shownCursorColumn_ = ~0u;
    bool mouse_ = false, shownMouse_ = false;
    bool bell_ = false;
    std::string hint_;
    Clock::time_point hintUntil_;
    Clock::time_point lastFrame_{};
    bool hintStays_ = false;
    std::optional<std::string> status_;
    bool statusRowDirty_ = true;
    VIOOVERLAY overlays_[VIO_OVERLAY_LAYERS];  // rows 0: none
    const bool draw_;
};
