// PMTerm's input: keys to the key program, the window's own keys, mouse
// selection, and scroll-back through the history.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "keys/keyrun.h"
#include "tterm/pm/keystroke.h"
#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "charset/cp437.h"
#include "charset/scan_codes.h"
#include "window/window.h"

namespace {

constexpr unsigned short kSelectionMenu = 2;
constexpr unsigned short kWindowMenu = 3;

// Takes the cells from `from` to `to`, both included. The cast keeps codes from 128 up from
// turning negative where char is signed: 0xC4 becomes U+2500, a horizontal line.
QString RowText(const Character* cells, unsigned from, unsigned to) {
    QString text;
    for (unsigned c = from; c <= to; ++c) {
        const char32_t u = cp437::ToUnicode(static_cast<unsigned char>(cells[c].character));
        text += QString::fromUcs4(&u, 1);
    }
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

}  // namespace

// --- keys ---

void PMTerm::KeyPressed(QKeyEvent* event) {
    // With the line closed there is nobody to send to, so the next key that makes a valid
    // keystroke closes the window; others are ignored.
    if (lineClosed_) {
        if (KeystrokeFromQt(event->key(), event->modifiers(), event->text(), event->nativeScanCode()).valid)
            CloseWindow();
        return;
    }
    // The order decides who gets a key: accelerators, then copy, paste and paging, and what is
    // left goes to the line.
    if (Accelerator(event) || UnheardAccelerator(event)) return;
    // Without the keypad flag, Insert and the page keys of the keypad work like the others. The
    // comparisons below are exact, so a further modifier held down makes none of them match.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if ((mods == Qt::ShiftModifier && key == Qt::Key_Insert) || (mods == ctrlShift && key == Qt::Key_V))
        return Paste();
    if ((mods == Qt::ControlModifier && key == Qt::Key_Insert) || (mods == ctrlShift && key == Qt::Key_C))
        return CopyToClipboard();
    if (mods == Qt::ShiftModifier && key == Qt::Key_PageUp) return ScrollBackPage(true);
    if (mods == Qt::ShiftModifier && key == Qt::Key_PageDown) {
        // On the live screen there is nothing newer to page to; the key is still used up here and
        // does not reach the line.
        if (InScrollBack()) ScrollBackPage(false);
        return;
    }
    Keystroke stroke = KeystrokeFromQt(key, event->modifiers(), event->text(), event->nativeScanCode());
    if (!stroke.valid) return;
    // This follows the test for a valid stroke, so a key that yields none leaves the page in view,
    // while one meant for the line brings the live screen back first.
    if (InScrollBack()) LeaveScrollBack();
    // Backspace without Ctrl or Alt skips the key program, so the user's setting alone decides
    // between DEL (0x7F) and BS (0x08).
    if (stroke.scan == scan::Backspace && !stroke.flags.Cntrl && !stroke.flags.Alt)
        return SendByteToHost(settings_.backspaceDelete ? 0x7F : 0x08);
    // Alt with a character key is ESC and then the key, as the text-mode
    // terminals send it.
    if (stroke.flags.Alt && stroke.flags.AsciiValid) {
        SendByteToHost(0x1B);
        // ESC already stands for Alt; with the flag left on, the key program would see Alt a
        // second time. Alt+a thus gives 0x1B and then a plain "a".
        stroke.flags.Alt = 0;
    }
    if (KeyObject()) KeyObject()->soft_key(stroke.character, stroke.scan, stroke.flags);
}

// The keys that the context menus name (the accelerator table's keys reach
// the window as commands before they reach the view).
bool PMTerm::Accelerator(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!contextMenus_ || mods != Qt::ControlModifier) return false;
    if (event->key() == Qt::Key_Slash) {
        Command(SelectAllCommand);
        return true;
    }
    if (event->key() == Qt::Key_Backslash) {
        Command(DeselectAllCommand);
        return true;
    }
    return false;
}

// Without a window manager nobody makes the window active again when a
// dialog over it closes: its keys still come, but the toolkit leaves its
// accelerators silent, and Alt+X would go to the line. The window takes the
// keyboard back and the accelerator is carried out.
bool PMTerm::UnheardAccelerator(QKeyEvent* event) {
    QWidget* frame = FrameWindow();
    // When the frame is active its shortcuts fire by themselves, and carrying one out here as well
    // would run the command twice.
    if (!frame || QApplication::activeWindow() == frame) return false;
    frame->activateWindow();
    const QKeySequence pressed(event->keyCombination());
    for (QShortcut* shortcut : frame->findChildren<QShortcut*>())
        if (shortcut->isEnabled() && shortcut->key() == pressed) {
            // Emitting the signal runs what is connected to the shortcut, as a real press would.
            // Disabled shortcuts were passed over, and the first match ends the search.
            emit shortcut->activated();
            return true;
        }
    return false;
}

// --- selection and the mouse ---

TextSelection::Cell PMTerm::BufferCell(const QPoint& point) const {
    unsigned row = 0, column = 0;
    view_->CellAt(point, row, column);
    // The view counts rows from the top, the buffer from the bottom. With 25 visible rows and an
    // offset of 5, view row 0 is buffer row 29 and view row 24 is row 5. The limits keep a point
    // outside the cells on the last row or column, and the unsigned subtraction from wrapping.
    return TextSelection::Cell{RowOffset() + Visible().row - 1 - std::min(row, Visible().row - 1),
                               std::min(ColumnOffset() + column, Total().column - 1)};
}

void PMTerm::MouseAction(QMouseEvent* event) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // A program that asked for the mouse gets the event, except with Shift or in scroll-back,
    // where the mouse selects.
    if (mouse_.Wanted() && !shift && !InScrollBack()) return ReportMouse(event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && event->button() == Qt::MiddleButton) return PastePrimary();
    if ((press || doubleClick) && event->button() != Qt::LeftButton) return;
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only a drag begun by a left press ends here. A double-click sets no drag, so its closing
        // release does not read the selection again.
        if (event->button() != Qt::LeftButton || !dragging_) return;
        dragging_ = false;
        if (selection_.Active()) SelectionMade();
        return;
    }
    if (event->type() == QEvent::MouseMove && !dragging_) return;
    const TextSelection::Cell cell = BufferCell(event->position().toPoint());
    if (doubleClick) {
        SelectWord(cell);
    } else if (press) {
        dragging_ = true;
        selection_.SetBlock(settings_.blockSelect);
        selection_.Start(cell);
    } else {
        selection_.Extend(cell);
    }
    ShowSelection();
    if (doubleClick && selection_.Active()) SelectionMade();
}

// The run of characters other than blanks under the cell (xterm's word).
void PMTerm::SelectWord(TextSelection::Cell cell) {
    const Character* cells = Row(static_cast<unsigned>(cell.row));
    // A blank or a missing row leaves the selection as it is. Otherwise both ends grow to the
    // nearest blank or the row's edge: in "ls -la", column 4 selects 3 to 5.
    if (!cells || cells[cell.column].character == ' ') return;
    unsigned from = cell.column, to = cell.column;
    while (from > 0 && cells[from - 1].character != ' ') --from;
    while (to + 1 < Total().column && cells[to + 1].character != ' ') ++to;
    // A word lies in one row and needs no block; the next press sets the user's style again.
    selection_.SetBlock(false);
    selection_.Select({cell.row, from}, {cell.row, to});
}

void PMTerm::ReportMouse(QMouseEvent* event) {
    MouseReport::Button button = MouseReport::Button::None;
    // A move has no button of its own; what is held down during it goes separately in `held`, left
    // before middle before right.
    switch (event->type() == QEvent::MouseMove ? Qt::NoButton : event->button()) {
        case Qt::LeftButton:
            button = MouseReport::Button::Left;
            break;
        case Qt::MiddleButton:
            button = MouseReport::Button::Middle;
            break;
        case Qt::RightButton:
            button = MouseReport::Button::Right;
            break;
        default:
            break;
    }
    const Qt::MouseButtons buttons = event->buttons();
    const MouseReport::Button held = (buttons & Qt::LeftButton)     ? MouseReport::Button::Left
                                     : (buttons & Qt::MiddleButton) ? MouseReport::Button::Middle
                                     : (buttons & Qt::RightButton)  ? MouseReport::Button::Right
                                                                    : MouseReport::Button::None;
    MouseReport::Action action = MouseReport::Action::Move;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        action = MouseReport::Action::Press;
    else if (event->type() == QEvent::MouseButtonRelease)
        action = MouseReport::Action::Release;
    unsigned row = 0, column = 0;
    view_->CellAt(event->position().toPoint(), row, column);
    // Moves within one cell are dropped, so a program gets one report for each cell entered and
    // not one for each pixel. Presses and releases pass even in the same cell.
    if (action == MouseReport::Action::Move && row == lastMouseRow_ && column == lastMouseColumn_) return;
    lastMouseRow_ = row;
    lastMouseColumn_ = column;
    // Buttons other than these three are not reported, though the position they came from has been
    // noted.
    if (action != MouseReport::Action::Move && button == MouseReport::Button::None) return;
    SendMouseReport(button, action, row, column, event->modifiers(), held);
}

void PMTerm::SendMouseReport(MouseReport::Button button, MouseReport::Action action, unsigned row,
                             unsigned column, Qt::KeyboardModifiers modifiers, MouseReport::Button held) {
    const MouseReport::Modifiers mods{(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::AltModifier) != 0,
                                      (modifiers & Qt::ControlModifier) != 0};
    // Reports count from 1 and take the column first: the top left cell, row 0 and column 0, goes
    // out as 1, 1. An empty result sends nothing.
    std::string bytes = mouse_.Report(button, action, column + 1, row + 1, mods, held);
    if (!bytes.empty()) SendToHost(bytes.data(), static_cast<int>(bytes.size()));
}

void PMTerm::PrivateModeRequested(int mode, bool set) { mouse_.SetMode(mode, set); }

void PMTerm::ShowSelection() {
    // The frame counts its rows from its bottom row, the buffer row at
    // rowOffset; columns from the first one shown.
    TextSelection shown = selection_;
    if (selection_.Active()) {
        auto place = [this](TextSelection::Cell cell) {
            cell.row -= RowOffset();
            // Columns left of the window are drawn from its edge: with an offset of 10, column 4
            // becomes 0 and column 14 becomes 4. selection_ itself keeps its buffer places.
            cell.column = cell.column < ColumnOffset() ? 0 : cell.column - ColumnOffset();
            return cell;
        };
        shown.Select(place(selection_.Anchor()), place(selection_.End()));
    }
    display_.SetSelection(shown);
}

void PMTerm::SelectAll() {
    selection_.SetBlock(settings_.blockSelect);
    // From the top left to the bottom right: in a buffer of 25 by 80, from row 24, column 0 to row
    // 0, column 79.
    selection_.Select({Total().row - 1, 0}, {0, Total().column - 1});
    ShowSelection();
    SelectionMade();
}

void PMTerm::Deselect() {
    selection_.Clear();
    // Without this, the next move of a drag still under way would extend the selection just
    // cleared.
    dragging_ = false;
    ShowSelection();
}

void PMTerm::SelectionMade() {
    // The text is stored when the selection is finished. Only the primary selection gets it; the
    // clipboard waits for an explicit copy.
    selection_.SetText(ReadSelection());
    const QString text = selection_.Text();
    QClipboard* clipboard = QApplication::clipboard();
    if (!text.isEmpty() && clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

QString PMTerm::ReadSelection() const {
    if (!selection_.Active()) return {};
    // The higher row number is the upper row, so reading from `top` down to `bottom` gives the
    // rows in reading order, whichever way the user dragged.
    const std::int64_t top = std::max(selection_.Anchor().row, selection_.End().row);
    const std::int64_t bottom = std::min(selection_.Anchor().row, selection_.End().row);
    QStringList rows;
    for (std::int64_t r = top; r >= bottom; --r) {
        const Character* cells = r < Total().row ? Row(static_cast<unsigned>(r)) : nullptr;
        if (!cells) continue;
        // These starting values mark a row without selected cells: `from` stays beyond `to`, and
        // the row gives an empty line. Otherwise they end as its first and last selected columns.
        unsigned from = Total().column, to = 0;
        for (unsigned c = 0; c < Total().column; ++c)
            if (selection_.Contains(r, c, Total().column)) {
                from = std::min(from, c);
                to = c;
            }
        rows << (from <= to ? RowText(cells, from, to) : QString());
    }
    return rows.join(QLatin1Char('\n'));
}

// --- mouse wheel and context menus ---

void PMTerm::Wheel(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (mouse_.Wanted() && !(event->modifiers() & Qt::ShiftModifier) && !InScrollBack()) {
        // A purely sideways turn has no vertical steps and would otherwise be reported as wheel
        // down.
        if (steps == 0) return;
        unsigned row = 0, column = 0;
        view_->CellAt(event->position().toPoint(), row, column);
        return SendMouseReport(steps > 0 ? MouseReport::Button::WheelUp : MouseReport::Button::WheelDown,
                               MouseReport::Action::Press, row, column, event->modifiers(),
                               MouseReport::Button::None);
    }
    if (steps > 0)
        ScrollBackPage(true);
    else if (steps < 0 && InScrollBack())
        ScrollBackPage(false);
}

// The choice comes back to the client window as a command.
void PMTerm::ContextMenu(QContextMenuEvent* event) {
    if (!contextMenus_) return;
    if (mouse_.Wanted() && !(event->modifiers() & Qt::ShiftModifier)) return;
    // The reference is to the member itself, so a menu is loaded on first use and kept for later.
    // After a failed load it stays 0, and the next request tries again.
    winlib::HWND& menu = selection_.Active() ? selectionMenu_ : windowMenu_;
    if (menu == 0) menu = winlib::LoadMenu(Client(), 0, selection_.Active() ? kSelectionMenu : kWindowMenu);
    if (menu == 0) return;
    const winlib::Point at = winlib::QueryPointerPos();
    winlib::PopupMenu(winlib::HWND_DESKTOP, Client(), menu, at.x, at.y, 0,
                      winlib::PU_HCONSTRAIN | winlib::PU_VCONSTRAIN | winlib::PU_MOUSEBUTTON1 |
                          winlib::PU_MOUSEBUTTON2 | winlib::PU_KEYBOARD);
}

// --- scroll-back ---
// The buffer's rows change under the selection while paging: it ends, and
// what was copied or left in the desktop's primary selection stays there.

void PMTerm::EnterScrollBack() {
    // Output stops before the rows are saved, so that no arriving bytes change the buffer between
    // the copy and the history shown in it.
    PauseOutput();
    savedCursor_ = Cursor();
    savedRows_.resize(std::size_t{Total().row} * Total().column);
    for (unsigned r = 0; r < Total().row; ++r)
        std::copy_n(Row(r), Total().column, &savedRows_[std::size_t{r} * Total().column]);
    if (!EnterHistory()) {
        savedRows_.clear();
        // PauseOutput counts its calls, so a failed entry must take its own pause back or the
        // output would stay held.
        ResumeOutput();
        return;
    }
    historyBack_ = 1;
    Deselect();
    DrawAll();
    ShowScrollPosition();
}

void PMTerm::LeaveScrollBack() {
    if (!InScrollBack()) return;
    // The copy relies on the buffer having the same rows and columns as when EnterScrollBack saved
    // it.
    for (unsigned r = 0; r < Total().row; ++r)
        std::copy_n(&savedRows_[std::size_t{r} * Total().column], Total().column, Row(r));
    savedRows_.clear();
    Terminal::MoveCursor(savedCursor_);
    Deselect();
    DrawAll();
    ShowScrollPosition();
    // This comes last: ResumeOutput may hand held bytes to the emulation at once, and they must
    // meet the live rows and cursor, not the history page.
    ResumeOutput();
}

void PMTerm::ScrollBackPage(bool older) {
    if (!InScrollBack()) {
        if (older) EnterScrollBack();
        return;
    }
    // The count moves by one less than the visible rows, but by at least 1: 25 rows give 24, a
    // single row gives 1.
    const unsigned step = std::max(Visible().row, 2u) - 1;
    if (older ? HistoryPreviousPage() : HistoryNextPage()) {
        // With a step of 24, going back counts 1, 25, 49. Going forward, 49 becomes 25, and 25,
        // being no more than step + 1, becomes 1, so the unsigned value never wraps.
        historyBack_ = older ? historyBack_ + step : (historyBack_ > step + 1 ? historyBack_ - step : 1);
        Deselect();
        DrawAll();
        ShowScrollPosition();
    } else if (!older) {
        // No newer page is left, so paging forward ends in the live screen. At the oldest page,
        // paging back changes nothing.
        LeaveScrollBack();
    }
}

void PMTerm::ScrollBackToOldest() {
    if (!InScrollBack()) EnterScrollBack();
    // Entering can fail, and then there is no history to page through.
    if (!InScrollBack()) return;
    while (HistoryPreviousPage()) {}
    historyBack_ = HistoryLines();
    Deselect();
    DrawAll();
    ShowScrollPosition();
}

// "[lines back/history lines]": how far above the live screen the bottom
// row of the page is.
void PMTerm::ShowScrollPosition() {
    if (!InScrollBack()) return display_.SetScrollPosition({});
    const unsigned lines = HistoryLines();
    // The count moves in full steps and can pass the end of the history: 49 back in 40 lines is
    // shown as [40/40].
    const unsigned back = std::min(historyBack_, lines);
    display_.SetScrollPosition(QStringLiteral("[%1/%2]").arg(back).arg(lines));
}
