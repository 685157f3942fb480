// PMTerm: construction, the window, the screen operations and the view of a
// buffer larger than the window.
#include "tterm/pm/pm_term.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "corelib/pipes.h"
#include "shared/term_messages.h"
#include "tterm/pm/pm_client_window.h"
#include "tterm/pm/status_bar.h"
#include "tterm/pm/window_title.h"
#include "tterm/host_link/macro_key_object.h"
#include "window/window.h"

namespace {

// No real screen row can reach this value, as the window's rows are limited to MaximumSize.
constexpr unsigned kOutside = ~0u;
constexpr unsigned long kResources = 1;  // the program's icon, menu and accelerators
constexpr unsigned long kMenuBar = 10;
constexpr int kStatusBarId = 0x1100;

unsigned Limited(unsigned cells) { return std::clamp(cells, PMTerm::MinimumSize, PMTerm::MaximumSize); }

bool Same(const ScreenSize& a, const ScreenSize& b) { return a.row == b.row && a.column == b.column; }

// The key program's base name: the terminal-type name in lower case, as the
// key files are named ("VT100" loads vt100.key).
std::string KeyProgramName(const char* termName) {
    std::string name = termName ? termName : "";
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

}  // namespace

PMTerm::PMTerm(const char* windowName, StatusBar** statusBar, ScreenSize& physical, ScreenSize& virtualSize,
               const char* title, StatusBarFactory factory, const char* termName, const char* profileName,
               int contextMenus)
    : Terminal(physical, virtualSize, ScrollBackLines),
      windowName_(windowName ? windowName : ""),
      profileName_(profileName ? profileName : ""),
      statusBar_(statusBar),
      statusBarFactory_(factory),
      contextMenus_(contextMenus != 0) {
    SetKeyObject(new MacroKeyObject(*this, KeyProgramName(termName).c_str()));
    // Decided once, from the starting sizes: a buffer that begins equal to the window is resized
    // with it in GridChanged, while a larger one keeps its extra rows and columns.
    followsVisible_ = Same(Visible(), Total());
    // Backspace sends what kaltrix chose for the line (KALTRIX_BACKSPACE,
    // "DEL" or "BS"), else what the terminal type's keyboard sends (DEL on a
    // VT100, BS on a BBS caller's PC), until the user saves a choice.
    const char* told = std::getenv("KALTRIX_BACKSPACE");
    const std::string line = told ? told : "";
    // "BS" gives false and "DEL" true whatever the terminal type. Any other value counts as unset,
    // and then only the type "ansibbs", in either case of letters, gives false.
    settings_.backspaceDelete = line == "DEL" || (line != "BS" && KeyProgramName(termName) != "ansibbs");
    // Loaded after the default is worked out, so a saved BSDel wins and a missing one leaves that
    // default in place.
    settings_.Load(profileName_, windowName_);
    title_ = title ? title : windowName_;
    // The window comes first because it creates view_, which the drawing and settings steps after
    // it need.
    BuildWindow(title_.c_str());
    ApplySettings();
    display_.Resize(Visible().row, Visible().column);
    DrawAll();
}

PMTerm::~PMTerm() {
    // Order matters here: the notifiers and the timer stop first, then the display loses its
    // callbacks, and only then do the window objects go, so that no late event or repaint request
    // reaches something already destroyed.
    StopTerminal();
    display_.SetRepaintRequest(nullptr);
    display_.SetPaintedNotice(nullptr);
    client_.reset();
    winlib::DestroyWindow(frameHandle_);
}

void PMTerm::StopTerminal() {
    Stop();
    paintWait_.stop();
    dataNotifier_.reset();
    messageNotifier_.reset();
}

void PMTerm::BuildWindow(const char* title) {
    client_ = std::make_unique<PMClientWindow>();
    winlib::FrameSpec frame{.frameFlags = winlib::FCF_TITLEBAR | winlib::FCF_SYSMENU |
                                          winlib::FCF_SIZEBORDER | winlib::FCF_MINBUTTON |
                                          winlib::FCF_MAXBUTTON | winlib::FCF_ICON | winlib::FCF_MENU |
                                          winlib::FCF_ACCELTABLE,
                            .clientClass = PMClientWindow::ClassName,
                            .title = title,
                            .resourceId = kResources,
                            .menuId = kMenuBar};
    winlib::HWND client = 0;
    // A result of 0 is taken to mean that the menu or the accelerators could not be found, and the
    // window is made again without them, so the terminal can still be used.
    frameHandle_ = winlib::CreateStdWindow(frame, &client);
    if (frameHandle_ == 0) {
        std::fprintf(stderr,
                     "%s: the program's menu bar or accelerator table is missing; the Transfer menu, "
                     "Alt+X and the others do nothing\n",
                     windowName_.c_str());
        frame.frameFlags &= ~(winlib::FCF_MENU | winlib::FCF_ACCELTABLE);
        frameHandle_ = winlib::CreateStdWindow(frame, &client);
    }
    client_->Adopt(client);
    client_->onCommand = [this](int command) { Command(command); };
    client_->backspaceSendsDelete = [this] { return BackspaceSendsDelete(); };
    view_ = new CellView(display_, winlib::WindowWidget(client));
    view_->onKey = [this](QKeyEvent* e) { KeyPressed(e); };
    view_->onMouse = [this](QMouseEvent* e) { MouseAction(e); };
    view_->onWheel = [this](QWheelEvent* e) { Wheel(e); };
    view_->onContextMenu = [this](QContextMenuEvent* e) { ContextMenu(e); };
    view_->onGridChanged = [this](unsigned rows, unsigned columns) { GridChanged(rows, columns); };
    // The status bar must be added before the window is fitted, since barHeight_ is part of the
    // frame's size.
    AddStatusBar(client);
    FitWindowToGrid();
    KeyboardBackFromMenus();
}

// A menu left with Esc leaves the menu bar in its keyboard mode, holding the
// keyboard, so the next Esc would only end that mode: once no menu is open
// the keyboard goes back to the screen.
void PMTerm::KeyboardBackFromMenus() {
    QWidget* frame = FrameWindow();
    auto* bar = frame && frame->layout() ? qobject_cast<QMenuBar*>(frame->layout()->menuBar()) : nullptr;
    if (!bar) return;
    // The search is recursive, so submenus are watched as well. It covers only the menus that
    // exist at this moment.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToHide, view_, [this] {
            // The check waits for the event loop because moving along the menu bar hides one menu
            // just before the next opens; by then a new popup is visible to activePopupWidget and
            // the focus stays with it.
            QMetaObject::invokeMethod(
                view_,
                [this] {
                    if (!QApplication::activePopupWidget()) view_->setFocus();
                },
                Qt::QueuedConnection);
        });
}

QWidget* PMTerm::FrameWindow() const { return winlib::WindowWidget(frameHandle_); }

winlib::HWND PMTerm::Client() const { return client_ ? client_->Window() : 0; }

// Fits the frame around the visible grid. ShowWindow calls it on both sides of showing: before, to
// have a size to centre, and after, when the native window exists and can take the increments.
void PMTerm::FitWindowToGrid() {
    // The menu bar and the client fill the frame, the view and the status
    // bar fill the client. The window manager sizes the window in whole
    // cells from the base size of the bars (and shows rows x columns).
    QWidget* frame = FrameWindow();
    if (!frame) return;
    const QSize bars(0, barHeight_ + MenuBarHeight());
    frame->setBaseSize(bars);
    frame->setSizeIncrement(view_->CellSize());
    // A widget hands its increments to its native window only when they
    // change, not when the window is made.
    if (QWindow* native = frame->windowHandle()) {
        native->setBaseSize(bars);
        native->setSizeIncrement(view_->CellSize());
    }
    // The bars are added to the smallest grid too, so they never take rows away from it.
    frame->setMinimumSize(view_->SizeFor(MinimumSize, MinimumSize) + bars);
    frame->resize(view_->SizeFor(Visible().row, Visible().column) + bars);
}

int PMTerm::MenuBarHeight() const {
    QWidget* frame = FrameWindow();
    QWidget* bar = frame && frame->layout() ? frame->layout()->menuBar() : nullptr;
    // The size hint is used because the bar has no laid-out height until the window has been
    // shown.
    return bar ? bar->sizeHint().height() : 0;
}

// The data pipe is a condition for starting, but the message pipe is not: WatchMessagePipe keeps
// trying by itself, and true is returned without waiting for it.
bool PMTerm::StartTerminal() {
    if (!DataPipe() || DataPipe()->Open() != 0) return false;
    WatchDataPipe();
    WatchMessagePipe();
    return true;
}

void PMTerm::ShowWindow() {
    FitWindowToGrid();
    if (QWidget* frame = FrameWindow()) {
        const QRect screen = frame->screen()->availableGeometry();
        frame->move(screen.center() - frame->rect().center());
    }
    view_->SetBlockCursor(bbsFlag != 0);
    // Set before the window is shown, so that the resize events which showing causes already count
    // in GridChanged.
    windowShown_ = true;
    winlib::ShowWindow(frameHandle_, true);
    FitWindowToGrid();
    winlib::ActivateWindow(frameHandle_);
    view_->setFocus();
    // Only under X11 ("xcb") is the id taken. On other platforms nativeWindow_ stays 0 and
    // TellHostTheWindow sends nothing.
    if (QWidget* frame = FrameWindow(); frame && QGuiApplication::platformName() == "xcb")
        nativeWindow_ = static_cast<unsigned long>(frame->winId());
    TellHostTheWindow();
}

void PMTerm::CloseWindow() {
    // Set before any dialog closes: the code that waited for the dialog goes on when it ends, and
    // ChangeSerialSettings and PhonebookArrived look at this flag before they do more.
    closing_ = true;
    // A dialog open over the window runs a loop of its own, which would keep
    // the window's loop from ending: they close first.
    QMetaObject::invokeMethod(
        view_,
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->isModal()) widget->close();
        },
        Qt::QueuedConnection);
    winlib::PostMsg(Client(), winlib::WM_QUIT);
}

// The foreground keeps four bits and the background three, so a background of 12 becomes 4.
void PMTerm::SetNormalColours(unsigned foreground, unsigned background) {
    normalForeground_ = foreground & 15;
    normalBackground_ = background & 7;
    ApplySettings();
}

// --- the view ---

unsigned PMTerm::ScreenRow(unsigned row) const {
    if (row < RowOffset() || row >= RowOffset() + Visible().row) return kOutside;
    return Visible().row - 1 - (row - RowOffset());
}

// True means that the view moved and everything has been redrawn, so callers draw their own cells
// only when it returns false.
bool PMTerm::BringIntoView(unsigned row, unsigned column) {
    if (!FollowIntoView(row, column)) return false;
    DrawAll();
    return true;
}

// Clips a run of cells to the buffer and the view, so callers may pass more than is visible. With
// 80 visible columns from offset 40 in a buffer of 132, 20 cells from column 30 are cut to columns
// 40 to 49 and land at screen column 0.
void PMTerm::DrawCells(unsigned row, unsigned column, unsigned count) {
    const Character* cells = Row(row);
    const unsigned screenRow = ScreenRow(row);
    if (!cells || screenRow == kOutside || column >= Total().column) return;
    unsigned end = std::min({column + count, Total().column, ColumnOffset() + Visible().column});
    column = std::max(column, ColumnOffset());
    // Nothing of the run is in view; this also keeps the unsigned subtraction below from wrapping.
    if (column >= end) return;
    display_.SetCells(screenRow, column - ColumnOffset(), cells + column, end - column);
}

// Runs upwards from the lower buffer row, which is the lower line on the screen. When from is
// greater than to, nothing is drawn.
void PMTerm::DrawRows(unsigned from, unsigned to) {
    for (unsigned r = from; r <= to && r < Total().row; ++r) DrawCells(r, ColumnOffset(), Visible().column);
}

void PMTerm::DrawAll() {
    DrawRows(RowOffset(), RowOffset() + Visible().row - 1);
    DrawCursor();
    if (selection_.Active()) ShowSelection();  // the view may have moved under it
}

void PMTerm::DrawCursor() {
    const unsigned screenRow = ScreenRow(Cursor().row);
    // The cursor is hidden while the user looks at the scroll-back. It must also be hidden left of
    // the view, where the column subtraction below wraps around.
    const bool shown =
        !cursorHidden_ && !InScrollBack() && screenRow != kOutside && Cursor().column >= ColumnOffset();
    display_.SetCursor(screenRow, Cursor().column - ColumnOffset(), shown);
}

void PMTerm::GridChanged(unsigned rows, unsigned columns) {
    const ScreenSize wanted{Limited(rows), Limited(columns)};
    // Until the window is shown its size is the toolkit's guess, not the user's.
    if (!windowShown_ || Same(wanted, Visible())) return;
    // The scroll-back is left first, so that the resize and the redraw work on the live screen.
    if (InScrollBack()) LeaveScrollBack();
    // A buffer that doesn't follow the window only grows: 50 x 132 with a window of 60 x 100
    // becomes 60 x 132, and a smaller window leaves it alone.
    ScreenSize newTotal = followsVisible_ ? wanted
                                          : ScreenSize{std::max(Total().row, wanted.row),
                                                       std::max(Total().column, wanted.column)};
    // The base method is called by name because the override would redraw before the new visible
    // size is set.
    if (!Same(newTotal, Total())) Terminal::Resize(newTotal);
    SetVisible(wanted);
    Deselect();
    display_.Resize(Visible().row, Visible().column);
    // A changed window size may leave the cursor outside the view. DrawAll runs in either case,
    // inside BringIntoView or here.
    if (!BringIntoView(Cursor().row, Cursor().column)) DrawAll();
    // The host is told the buffer's size, not the window's; without a connection the record is
    // dropped.
    SendRecord(PipeMessage::Short(TM_WINDOW_SIZE, Total().row, Total().column));
}

void PMTerm::Resize(ScreenSize& newTotal) {
    Terminal::Resize(newTotal);
    selection_.Clear();
    // The cleared selection has to be shown at once, because DrawAll calls ShowSelection only
    // while one is active.
    ShowSelection();
    display_.Resize(Visible().row, Visible().column);
    DrawAll();
}

// --- cursor ---

void PMTerm::MoveCursor(ScreenSize& position) { MoveCursor(position.row, position.column); }

// If the view had to follow the cursor, everything including the cursor is already drawn;
// otherwise only the cursor is.
void PMTerm::MoveCursor(unsigned row, unsigned column) {
    Terminal::MoveCursor(row, column);
    if (!BringIntoView(Cursor().row, Cursor().column)) DrawCursor();
}

void PMTerm::UpdateCursor() {
    Terminal::UpdateCursor();
    if (!BringIntoView(Cursor().row, Cursor().column)) DrawCursor();
}

void PMTerm::HideCursor() {
    Terminal::HideCursor();
    cursorHidden_ = true;
    DrawCursor();
}

void PMTerm::ShowCursor() {
    Terminal::ShowCursor();
    cursorHidden_ = false;
    DrawCursor();
}

// --- text ---

void PMTerm::WriteChar(char c) {
    Terminal::WriteChar(c);
    // Position is read after the base call, so this counts on the cursor still being on the cell
    // just written.
    TextChanged(Cursor().row, Cursor().row, Cursor().column, Cursor().column);
    DrawCells(Cursor().row, Cursor().column, 1);
}

void PMTerm::WriteCharAt(char c, ScreenSize& position) { WriteCharAt(c, position.row, position.column); }

void PMTerm::WriteCharAt(char c, unsigned row, unsigned column) {
    Terminal::WriteCharAt(c, row, column);
    TextChanged(row, row, column, column);
    if (!BringIntoView(row, column)) DrawCells(row, column, 1);
}

void PMTerm::WriteString(char* text, int length) {
    Terminal::WriteString(text, length);
    // A cursor past the last column has no cells to redraw, and the subtraction in the next step
    // would wrap.
    if (length <= 0 || Cursor().column >= Total().column) return;
    // At column 75 of 80, a string of 10 gives n = 5, so columns 75 to 79 are redrawn.
    const unsigned n = std::min(static_cast<unsigned>(length), Total().column - Cursor().column);
    TextChanged(Cursor().row, Cursor().row, Cursor().column, Cursor().column + n - 1);
    // The view follows the last cell written, not the first.
    if (!BringIntoView(Cursor().row, Cursor().column + n - 1)) DrawCells(Cursor().row, Cursor().column, n);
}

void PMTerm::WriteStringAt(char* text, int length, ScreenSize& position) {
    WriteStringAt(text, length, position.row, position.column);
}

void PMTerm::WriteStringAt(char* text, int length, unsigned row, unsigned column) {
    Terminal::WriteStringAt(text, length, row, column);
    if (length > 0) TextChanged(row, row, column, column + static_cast<unsigned>(length) - 1);
    if (!BringIntoView(row, column) && length > 0) DrawCells(row, column, static_cast<unsigned>(length));
}

// --- scrolling: each scroll counts against the jump limit ---

void PMTerm::ScrollUp(unsigned lines) {
    Terminal::ScrollUp(lines);
    // In a scroll the top is the highest row number and the bottom is 0. The last two arguments
    // say that the text moved up and that the rows leaving the top go to the history, so a
    // selection can follow them there.
    RowsScrolled(Total().row - 1, 0, 0, Total().column - 1, lines, true, true);
    DrawAll();
    display_.Scrolled(lines);
}

void PMTerm::ScrollDown(unsigned lines) {
    Terminal::ScrollDown(lines);
    // Scrolling down sends no rows to the history.
    RowsScrolled(Total().row - 1, 0, 0, Total().column - 1, lines, false, false);
    DrawAll();
    display_.Scrolled(lines);
}

void PMTerm::ScrollRegionUp(unsigned lines) {
    Terminal::ScrollRegionUp(lines);
    // A region counts as going to the history only when it covers every row and column of the
    // buffer.
    const bool wholeBuffer = RegionTopLeft().row + 1 >= Total().row && RegionBottomRight().row == 0 &&
                             RegionTopLeft().column == 0 && RegionBottomRight().column + 1 >= Total().column;
    RowsScrolled(RegionTopLeft().row, RegionBottomRight().row, RegionTopLeft().column,
                 RegionBottomRight().column, lines, true, wholeBuffer);
    // The bottom row comes first because DrawRows counts upwards.
    DrawRows(RegionBottomRight().row, RegionTopLeft().row);
    display_.Scrolled(lines);
}

void PMTerm::ScrollRegionDown(unsigned lines) {
    Terminal::ScrollRegionDown(lines);
    RowsScrolled(RegionTopLeft().row, RegionBottomRight().row, RegionTopLeft().column,
                 RegionBottomRight().column, lines, false, false);
    DrawRows(RegionBottomRight().row, RegionTopLeft().row);
    display_.Scrolled(lines);
}

void PMTerm::InsertLine(unsigned lines) {
    Terminal::InsertLine(lines);
    // With the cursor below the region no rows are reported as moved, and DrawRows gets an empty
    // range.
    if (Cursor().row >= RegionBottomRight().row)
        RowsScrolled(Cursor().row, RegionBottomRight().row, RegionTopLeft().column,
                     RegionBottomRight().column, lines, false, false);
    DrawRows(RegionBottomRight().row, Cursor().row);
}

void PMTerm::DeleteLine(unsigned lines) {
    Terminal::DeleteLine(lines);
    if (Cursor().row >= RegionBottomRight().row)
        RowsScrolled(Cursor().row, RegionBottomRight().row, RegionTopLeft().column,
                     RegionBottomRight().column, lines, true, false);
    DrawRows(RegionBottomRight().row, Cursor().row);
}

// --- editing in a row ---

void PMTerm::InsertChars(unsigned count) {
    Terminal::InsertChars(count);
    RowEditedFromCursor();
}

void PMTerm::DeleteChars(unsigned count) {
    Terminal::DeleteChars(count);
    RowEditedFromCursor();
}

void PMTerm::EraseChars(unsigned count) {
    Terminal::EraseChars(count);
    RowEditedFromCursor();
}

// Shared ending of the three edits above: everything from the cursor to the row's end may have
// shifted, so all of it counts as changed.
void PMTerm::RowEditedFromCursor() {
    // Keeps both unsigned subtractions from wrapping when the cursor is past the last column.
    if (Cursor().column >= Total().column) return;
    TextChanged(Cursor().row, Cursor().row, Cursor().column, Total().column - 1);
    DrawCells(Cursor().row, Cursor().column, Total().column - Cursor().column);
}

// --- whole screen and erasing ---

void PMTerm::ClearScreen() {
    Terminal::ClearScreen();
    TextChanged(Total().row - 1, 0, 0, Total().column - 1);
    DrawAll();
}

void PMTerm::EScreen() {
    Terminal::EScreen();
    TextChanged(Total().row - 1, 0, 0, Total().column - 1);
    DrawAll();
}

void PMTerm::ColorSwitchScreen() {
    Terminal::ColorSwitchScreen();
    DrawAll();
}

void PMTerm::EraseToEOL() {
    Terminal::EraseToEOL();
    TextChanged(Cursor().row, Cursor().row, Cursor().column, Total().column - 1);
    // The min turns a cursor at or past the end into a count of 0 instead of a wrapped one.
    DrawCells(Cursor().row, Cursor().column, Total().column - std::min(Cursor().column, Total().column));
}

void PMTerm::EraseToEndOfScreen() {
    Terminal::EraseToEndOfScreen();
    // Whole rows are reported and redrawn, the cursor's included, from there down to row 0, the
    // bottom.
    TextChanged(Cursor().row, 0, 0, Total().column - 1);
    DrawRows(0, Cursor().row);
}

void PMTerm::EraseToCursor() {
    Terminal::EraseToCursor();
    // The mirror case: from the cursor's row up to the highest row number, the top of the buffer.
    TextChanged(Total().row - 1, Cursor().row, 0, Total().column - 1);
    DrawRows(Cursor().row, Total().row - 1);
}

void PMTerm::EraseLineToCursor() {
    Terminal::EraseLineToCursor();
    TextChanged(Cursor().row, Cursor().row, 0, Cursor().column);
    DrawCells(Cursor().row, 0, Total().column);
}

void PMTerm::EraseCursorLine() {
    Terminal::EraseCursorLine();
    TextChanged(Cursor().row, Cursor().row, 0, Total().column - 1);
    DrawCells(Cursor().row, 0, Total().column);
}

void PMTerm::UpdateLine() {
    Terminal::UpdateLine();
    DrawCells(Cursor().row, 0, Total().column);
}

void PMTerm::UpdateLine(unsigned row) {
    Terminal::UpdateLine(row);
    DrawCells(row, 0, Total().column);
}

// --- the window's title from the line ---

void PMTerm::OscReceived(std::string_view osc) {
    std::optional<QString> title = TitleFromOsc(osc);
    // No value means that the sequence sets no title; an empty title brings back the one the
    // window started with.
    if (!title) return;
    if (title->isEmpty()) *title = QString::fromStdString(title_);
    if (QWidget* frame = FrameWindow()) frame->setWindowTitle(*title);
}

// --- the status bar's LEDs ---

void PMTerm::SetLED(int led) {
    // The bar's pointer is reached through statusBar_ each time and is null when there is no
    // factory or the factory made no bar.
    if (*statusBar_ != nullptr) (*statusBar_)->SetLED(led);
}

void PMTerm::ResetLED(int led) {
    if (*statusBar_ != nullptr) (*statusBar_)->ResetLED(led);
}

// --- the selection follows the text ---

void PMTerm::TextChanged(unsigned top, unsigned bottom, unsigned left, unsigned right) {
    // Only a change that affects the selection leads to a redraw of it.
    if (selection_.TextChanged(top, bottom, left, right)) ShowSelection();
}

void PMTerm::RowsScrolled(unsigned top, unsigned bottom, unsigned left, unsigned right, unsigned lines,
                          bool up, bool toHistory) {
    // The selection needs the buffer's width as well, to compare it with the columns that
    // scrolled.
    if (selection_.Scrolled(top, bottom, left, right, lines, up, toHistory, Total().column)) ShowSelection();
}

void PMTerm::Beep(unsigned frequency, unsigned milliseconds) {
    Terminal::Beep(frequency, milliseconds);
    // The system beep takes no pitch or length, so both values go only to the base class.
    QApplication::beep();
}

void PMTerm::AddStatusBar(winlib::HWND client) {
    *statusBar_ = statusBarFactory_ ? statusBarFactory_(client, kStatusBarId) : nullptr;
    StatusBar* bar = *statusBar_;
    barHeight_ = bar ? static_cast<int>(bar->Height()) : 0;
    // Without a bar the view gets the whole client, as both the bar's window and its height are 0.
    client_->SetContents(view_, bar ? bar->Window() : 0, barHeight_);
    TickClock();
}

// Shows the time online and schedules the next call itself, so one call keeps the clock going
// until the line hangs up. A direct call while online would start a second chain beside a waiting
// timer.
void PMTerm::TickClock() {
    if (*statusBar_ == nullptr) return;
    (*statusBar_)->ShowClock(online_.Text().c_str());
    // Waiting for the next full second, rather than a fixed 1000 ms, keeps small delays from
    // adding up. The timer belongs to view_ and ends with it.
    if (online_.Online())
        QTimer::singleShot(static_cast<int>(online_.MillisecondsToNextSecond()), Qt::PreciseTimer, view_,
                           [this] { TickClock(); });
}
