// VIOTerm: construction, the screen operations and the drawing of damaged
// rows, the view movement and the error log of rejected positions.
#include "tterm/vio/vio_term.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include <optional>
#include <unistd.h>

#include "corelib/append_log.h"
#include "corelib/config_search.h"
#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "tterm/host_link/host_requests.h"
#include "tterm/vio/vio_dialogs.h"
#include "tterm/vio/vio_key_object.h"

// Shows a window of the terminal's buffer on the text-mode screen and keeps the two in step. A
// screen operation checks its position, changes the model, then moves the window if the place it
// touched lies outside. Text the model writes waits as damaged rows until DrawDamage, while a
// window move redraws the visible rows at once through UpdateScreen. Buffer rows count from the
// bottom and screen rows from the top, so drawing goes through ScreenRow. ThisInst lets the signal
// and quit-key callbacks, which carry no object, find the terminal; the constructor sets it before
// installing them.
VIOTerm* VIOTerm::ThisInst = nullptr;

namespace {

constexpr unsigned short kMouseEvents = 0x7E;  // button presses and motion with a button held

// "VIOError.log" in the user's state directory (corelib/config_search.h),
// shared by every terminal of the process; appended to, and made, with its
// directory, only when a position is rejected. A log that cannot be written
// (a link, another user's file) is named on standard error when the program
// ends, once the screen is the user's again.
class ErrorLog {
public:
    ~ErrorLog() {
        // If no path was found, log_ was never made and placeError_ holds the reason; otherwise
        // the log reports its own error.
        const std::string& error = log_ ? log_->error() : placeError_;
        if (!error.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
    }
    void Add(const char* text, unsigned row, unsigned column) {
        std::lock_guard lock(mutex_);
        // A failed path lookup leaves its reason in placeError_, so later rejections neither
        // repeat the lookup nor get recorded.
        if (!log_ && placeError_.empty()) {
            const std::string path = corelib::UserStateFile("VIOError.log", placeError_);
            if (!path.empty()) log_ = std::make_unique<corelib::AppendLog>(path);
        }
        if (log_) log_->Append(std::string(text) + std::to_string(row) + " , " + std::to_string(column) + "\n");
    }

private:
    std::unique_ptr<corelib::AppendLog> log_;
    std::string placeError_;
    std::mutex mutex_;
};
// Made on the first rejection, so a run without one creates no log and prints nothing at exit.
ErrorLog& TheErrorLog() {
    static ErrorLog log;
    return log;
}

extern "C" void OnBreakSignal(int signal) {
    if (VIOTerm::ThisInst) VIOTerm::ThisInst->InteruptSignalHandler(signal);
}

void OnQuitKey() {
    if (VIOTerm::ThisInst) VIOTerm::ThisInst->Stop();
}

VIOCURSORINFO CursorShape(bool hidden) {
    // A bar in the bottom tenth of the cell.
    return VIOCURSORINFO{-90, -100, 0, static_cast<unsigned short>(hidden ? 0xFFFF : 0)};
}

}  // namespace

VIOTerm::VIOTerm(ScreenSize& visibleSize, ScreenSize& virtualSize, char* termName, const char* frontEndName,
                 unsigned history)
    : Terminal(visibleSize, virtualSize, history), frontEndName_(frontEndName) {
    ThisInst = this;
    SetKeyObject(new VIOKeyObject(*this, termName, this));
    dialogs = std::make_unique<VioDialogs>(*this, [this](KBDKEYINFO& key) { return NextKey(key); });
    dialogs->AddCommand("/", "Search the scroll-back (n older, N newer)", [this] { SearchScrollBack(); });
    dialogs->AddCommand("i", "Show or hide the status line (online time)",
                        [this] { ShowStatusLine(!statusLine_); });
    SetDefaultColours(colours);

    struct sigaction action {};
    action.sa_handler = OnBreakSignal;
    // System calls that SIGINT interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    KbdSetQuitHandler(OnQuitKey);

    if (MouOpen(&mouseHandle) != 0) {
        // Zero stands for no mouse: the terminal runs without one, and the destructor then skips
        // MouClose.
        mouseHandle = 0;
    } else {
        MouSetEventMask(mouseHandle, kMouseEvents);
        MouDrawPtr(mouseHandle);
        MouSetEventHandler([this] { ProcessMouse(); });
    }
    KBDINFO keyboard{};
    keyboard.cb = sizeof keyboard;
    // Read first, so that the fields other than fsMask are written back as they were.
    KbdGetStatus(&keyboard);
    keyboard.fsMask = KEYBOARD_BINARY_MODE;
    KbdSetStatus(&keyboard);
}

VIOTerm::~VIOTerm() {
    // SIGINT is ignored before anything is taken down, so a break can no longer enter
    // InteruptSignalHandler while the object is being destroyed. The mouse handler captured this
    // object too, so it must be removed before the object is gone.
    std::signal(SIGINT, SIG_IGN);
    Stop();
    VioSetTimer(0, {}, 0);
    if (DataPipe()) VioUnwatch(DataPipe()->Descriptor());
    if (MessagePipe()) VioUnwatch(MessagePipe()->Descriptor());
    MouSetEventHandler(nullptr);
    if (mouseHandle) MouClose(mouseHandle);
    KbdSetQuitHandler(nullptr);
    if (ThisInst == this) ThisInst = nullptr;
    VioFlush();
}

// --- helpers ---

bool VIOTerm::Accept(unsigned row, unsigned column, const char* text) {
    if (row < Total().row && column < Total().column) return true;
    TheErrorLog().Add(text, row, column);
    return false;
}

// Turns the bottom-up buffer row into a top-down screen row. With 25 visible rows and a row offset
// of 10, row 10 gives 24 (the bottom line), row 34 gives 0, and row 9 gives 25, which is outside
// and becomes ~0u. The arithmetic is signed so that rows above the window come out negative
// instead of wrapping.
unsigned VIOTerm::ScreenRow(unsigned row) const {
    long screen =
        static_cast<long>(Visible().row) - 1 - (static_cast<long>(row) - static_cast<long>(RowOffset()));
    return screen < 0 || screen >= static_cast<long>(Visible().row) ? ~0u : static_cast<unsigned>(screen);
}

bool VIOTerm::BringIntoView(unsigned row, unsigned column) {
    if (!FollowIntoView(row, column)) return false;
    UpdateScreen();
    return true;
}

// Draws nothing when the first column is left of the window, even if later cells would show, so
// callers pass the window's first column or a cell already brought into view. The cells go out as
// they lie in memory, which needs Character and VIOCELL to keep the same layout.
void VIOTerm::DrawCells(unsigned row, unsigned column, unsigned count) {
    const Character* cells = Row(row);
    if (!cells || column >= Total().column || column < ColumnOffset()) return;
    unsigned screenColumn = column - ColumnOffset();
    if (screenColumn >= Visible().column) return;
    count = std::min({count, Total().column - column, Visible().column - screenColumn});
    VioWrtCellStr(reinterpret_cast<const VIOCELL*>(cells + column), count, ScreenRow(row), screenColumn);
}

void VIOTerm::DrawCursor() {
    if (Cursor().column < ColumnOffset()) return;
    VioSetCurPos(ScreenRow(Cursor().row), Cursor().column - ColumnOffset());
}

// Damage outside the window can be passed over, because a later move of the window redraws its
// rows from the buffer through UpdateScreen.
void VIOTerm::DrawDamage() {
    TakeDamage([this](unsigned row) {
        if (row >= RowOffset() && row < RowOffset() + Visible().row)
            DrawCells(row, ColumnOffset(), Visible().column);
    });
    DrawCursor();
}

// --- cursor ---

void VIOTerm::MoveCursor(ScreenSize& position) { MoveCursor(position.row, position.column); }

void VIOTerm::MoveCursor(unsigned row, unsigned column) {
    if (!Accept(row, column, "Move Cursor Attempt to ")) return;
    Terminal::MoveCursor(row, column);
    BringIntoView(Cursor().row, Cursor().column);
    // Needed when the window stayed where it was; when it moved, UpdateScreen has already placed
    // the cursor.
    DrawCursor();
}

void VIOTerm::UpdateCursor() {
    if (!Accept(Cursor().row, Cursor().column, "Illegal Cursor Movement Caught in UpdateCursor ")) return;
    Terminal::UpdateCursor();
    BringIntoView(Cursor().row, Cursor().column);
    DrawCursor();
}

void VIOTerm::HideCursor() {
    Terminal::HideCursor();
    VioSetCurType(CursorShape(true));
}

void VIOTerm::ShowCursor() {
    Terminal::ShowCursor();
    VioSetCurType(CursorShape(false));
}

// --- text ---

void VIOTerm::WriteCharAt(char c, ScreenSize& position) { WriteCharAt(c, position.row, position.column); }

void VIOTerm::WriteCharAt(char c, unsigned row, unsigned column) {
    if (!Accept(row, column, "Write At Attempt to ")) return;
    Terminal::WriteCharAt(c, row, column);
    BringIntoView(row, column);
}

void VIOTerm::WriteCharAt(Character& cell, ScreenSize& position) {
    if (!Accept(position.row, position.column, "Write At Attempt to ")) return;
    // Stores straight into the buffer, past the Terminal methods that mark damage, so the cell has
    // to be drawn here. Accept must come first, since this indexing has no check of its own.
    Row(position.row)[position.column] = cell;
    BringIntoView(position.row, position.column);
    DrawCells(position.row, position.column, 1);
}

void VIOTerm::WriteString(char* text, int length) {
    Terminal::WriteString(text, length);
    if (length <= 0 || Cursor().column >= Total().column) return;
    unsigned n = std::min(static_cast<unsigned>(length), Total().column - Cursor().column);
    unsigned last = Cursor().column + n - 1;
    // If the text sticks out on either side, the window moves so that the text's end is at its
    // right edge. With 80 of 132 columns visible, 20 characters from column 70 end at 89, and the
    // offset becomes 90 - 80 = 10. Text ending within the first 80 columns puts the offset back to
    // 0.
    if (last >= ColumnOffset() + Visible().column || Cursor().column < ColumnOffset()) {
        SetColumnOffset(Cursor().column + n >= Visible().column ? Cursor().column + n - Visible().column : 0);
        UpdateScreen();
    }
}

void VIOTerm::WriteStringAt(char* text, int length, ScreenSize& position) {
    if (!Accept(position.row, position.column, "Write String At Attempt to ")) return;
    Terminal::WriteStringAt(text, length, position);
    BringIntoView(position.row, position.column);
}

void VIOTerm::WriteStringAt(char* text, int length, unsigned row, unsigned column) {
    if (!Accept(row, column, "Write At Attempt to ")) return;
    Terminal::WriteStringAt(text, length, row, column);
    BringIntoView(row, column);
}

void VIOTerm::Beep(unsigned frequency, unsigned milliseconds) {
    Terminal::Beep(frequency, milliseconds);
    VioBeep();
}

// --- redrawing ---

void VIOTerm::UpdateLine() {
    Terminal::UpdateLine();
    DrawCells(Cursor().row, ColumnOffset(), Visible().column);
}

void VIOTerm::UpdateLine(unsigned row) {
    Terminal::UpdateLine(row);
    if (row >= Total().row) return;
    // A row outside the window pulls the window to it: with 25 visible rows, row 30 sets the
    // offset to 6 and appears on the top line, while a row below 25 sets it to 0. UpdateScreen
    // passes rows already inside, so its loop does not shift the window it is drawing.
    if (row < RowOffset() || row >= RowOffset() + Visible().row)
        SetRowOffset(row >= Visible().row ? row + 1 - Visible().row : 0);
    DrawCells(row, ColumnOffset(), Visible().column);
}

void VIOTerm::UpdateScreen() {
    for (unsigned r = RowOffset(); r < RowOffset() + Visible().row; ++r) UpdateLine(r);
    DrawCursor();
}

// --- size ---

void VIOTerm::ChooseSize(const screen_size::Choice& choice) {
    sizeChoice = choice;
    FollowWindow();
}

void VIOTerm::FollowWindow() {
    if (!sizeChoice) return;
    std::optional<screen_size::Size> window;
    if (isatty(STDOUT_FILENO)) {
        window.emplace();
        VioGetSize(&window->rows, &window->columns);
    }
    const screen_size::Size wanted = screen_size::For(*sizeChoice, window);
    // An unchanged size ends here, so calling this repeatedly causes no redraw and no message to
    // the host.
    if (wanted.rows == Total().row && wanted.columns == Total().column) return;
    ScreenSize size{wanted.rows, wanted.columns};
    // The model takes the new size before the redraw, which reads its rows and limits. Buffer and
    // window get the same size, leaving the Shift methods no columns or rows to move over, so they
    // turn to VioMoveView.
    Resize(size);
    SetVisible(size);
    VioSetScreenSize(size.row, size.column);
    UpdateScreen();
    if (MessagePipe() && MessagePipe()->GetStatus() == NP_STATE_CONNECTED)
        SendToFrontEndPipe(*this, PipeMessage::Short(TM_WINDOW_SIZE, Total().row, Total().column));
}

// --- view movement ---

namespace {

// The new offset after moving it by n towards the far edge (limit = total - visible).
unsigned OffsetForward(unsigned offset, unsigned n, unsigned limit) {
    // Stops at the limit: with a limit of 52, offset 45 moved by 10 gives 52. At the limit the
    // offset comes back unchanged, which is how the Shift methods learn that the edge was reached.
    if (offset + n > limit) return n == 1 ? offset : limit;
    return offset + n;
}

unsigned OffsetBack(unsigned offset, unsigned n) {
    if (n > offset) return n == 1 ? offset : 0;
    return offset - n;
}

}  // namespace

// Does not clamp: the offsets must already be within the buffer, as OffsetForward and OffsetBack
// leave them.
bool VIOTerm::MoveView(unsigned rowOffset, unsigned columnOffset) {
    if (rowOffset == RowOffset() && columnOffset == ColumnOffset()) return false;
    SetRowOffset(rowOffset);
    SetColumnOffset(columnOffset);
    UpdateScreen();
    return true;
}

// At the edge of the buffer, a user's terminal smaller than the screen moves
// its view of the screen instead.
void VIOTerm::ShiftRight(unsigned n) {
    if (!MoveView(RowOffset(), OffsetForward(ColumnOffset(), n, Total().column - Visible().column)))
        VioMoveView(0, static_cast<int>(n));
}

void VIOTerm::ShiftLeft(unsigned n) {
    if (!MoveView(RowOffset(), OffsetBack(ColumnOffset(), n))) VioMoveView(0, -static_cast<int>(n));
}

// Up means a larger row offset, because buffer rows count from the bottom; VioMoveView takes the
// opposite sign. The limit is an unsigned difference, so the window must not be larger than the
// buffer.
void VIOTerm::ShiftUp(unsigned n) {
    if (!MoveView(OffsetForward(RowOffset(), n, Total().row - Visible().row), ColumnOffset()))
        VioMoveView(-static_cast<int>(n), 0);
}

void VIOTerm::ShiftDown(unsigned n) {
    if (!MoveView(OffsetBack(RowOffset(), n), ColumnOffset())) VioMoveView(static_cast<int>(n), 0);
}
