// PMTerm's input: keys to the key program, the window's own keys, mouse
// selection, and scroll-back through the history.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "corelib/semaphore.h"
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

// Reading order: a higher row comes first; on one row the smaller column.
bool Before(const ScreenSize& a, const ScreenSize& b) {
    return a.row > b.row || (a.row == b.row && a.column < b.column);
}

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
    if (lineClosed_) {
        if (KeystrokeFromQt(event->key(), event->modifiers(), event->text(), event->nativeScanCode()).valid)
            CloseWindow();
        return;
    }
    if (Accelerator(event)) return;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::ShiftModifier && key == Qt::Key_Insert) return Paste();
    if (mods == Qt::ControlModifier && key == Qt::Key_Insert) return CopyToClipboard();
    if (mods == Qt::ShiftModifier && key == Qt::Key_PageUp) return ScrollBackPage(true);
    if (mods == Qt::ShiftModifier && key == Qt::Key_PageDown) {
        if (InScrollBack()) ScrollBackPage(false);
        return;
    }
    const Keystroke stroke = KeystrokeFromQt(key, event->modifiers(), event->text(), event->nativeScanCode());
    if (!stroke.valid) return;
    if (InScrollBack()) LeaveScrollBack();
    if (stroke.scan == scan::Backspace && !stroke.flags.Cntrl && !settings_.backspaceDelete)
        return SendByteToHost(0x08);
    if (keyObject) keyObject->soft_key(stroke.character, stroke.scan, stroke.flags);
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

// --- output pause ---

// A local function closes the output gate and then holds the screen mutex,
// so a block the write thread had already begun is finished first; the write
// thread must not wait for a repaint meanwhile, as the GUI thread that paints
// is the one waiting for the mutex.
void PMTerm::PauseOutput() {
    display_.HoldWaits(true);
    if (outputGate) outputGate->Reset();
    if (screenMutex) screenMutex->Request();
}

void PMTerm::ResumeOutput() {
    if (screenMutex) screenMutex->Release();
    if (outputGate) outputGate->Post();
    display_.HoldWaits(false);
}

// --- selection ---

ScreenSize PMTerm::BufferCell(const QPoint& point) const {
    unsigned row = 0, column = 0;
    view_->CellAt(point, row, column);
    return ScreenSize{rowOffset + visible.row - 1 - std::min(row, visible.row - 1),
                      std::min(columnOffset + column, total.column - 1)};
}

void PMTerm::MouseAction(QMouseEvent* event) {
    const ScreenSize cell = BufferCell(event->position().toPoint());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (event->button() != Qt::LeftButton) return;
            dragging_ = true;
            selection_ = BufferSelection{false, cell, cell};
            ShowSelection();
            return;
        case QEvent::MouseMove:
            if (!dragging_) return;
            selection_.end = cell;
            selection_.active = selection_.active || !(cell.row == selection_.anchor.row &&
                                                       cell.column == selection_.anchor.column);
            ShowSelection();
            return;
        case QEvent::MouseButtonRelease:
            if (event->button() == Qt::LeftButton) dragging_ = false;
            return;
        default:
            return;
    }
}

void PMTerm::ShowSelection() {
    CellView::Selection shown;
    shown.block = settings_.blockSelect;
    auto screen = [this](const ScreenSize& cell, unsigned& row, unsigned& column) {
        row = cell.row >= rowOffset + visible.row ? 0
              : cell.row < rowOffset              ? visible.row - 1
                                                  : visible.row - 1 - (cell.row - rowOffset);
        column = cell.column < columnOffset ? 0 : std::min(cell.column - columnOffset, visible.column - 1);
    };
    shown.active = selection_.active;
    screen(selection_.anchor, shown.anchorRow, shown.anchorColumn);
    screen(selection_.end, shown.endRow, shown.endColumn);
    view_->SetSelection(shown);
}

void PMTerm::SelectAll() {
    selection_ = BufferSelection{true, {total.row - 1, 0}, {0, total.column - 1}};
    ShowSelection();
}

void PMTerm::Deselect() {
    selection_.active = false;
    dragging_ = false;
    ShowSelection();
}

QString PMTerm::SelectedText() const {
    if (!selection_.active) return {};
    ScreenSize start = selection_.anchor, finish = selection_.end;
    if (Before(finish, start)) std::swap(start, finish);
    QStringList rows;
    for (unsigned r = start.row + 1; r-- > finish.row;) {
        const Character* cells = Row(r);
        if (!cells) continue;
        unsigned from = 0, to = total.column - 1;
        if (settings_.blockSelect) {
            from = std::min(selection_.anchor.column, selection_.end.column);
            to = std::max(selection_.anchor.column, selection_.end.column);
        } else {
            if (r == start.row) from = start.column;
            if (r == finish.row) to = finish.column;
        }
        rows << RowText(cells, from, std::min(to, total.column - 1));
    }
    return rows.join(QLatin1Char('\n'));
}

// --- mouse wheel and context menus ---

void PMTerm::Wheel(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps > 0)
        ScrollBackPage(true);
    else if (steps < 0 && InScrollBack())
        ScrollBackPage(false);
}

// The choice comes back to the client window as a command.
void PMTerm::ContextMenu(QContextMenuEvent*) {
    if (!contextMenus_) return;
    winlib::HWND& menu = selection_.active ? selectionMenu_ : windowMenu_;
    if (menu == 0) menu = winlib::LoadMenu(Client(), 0, selection_.active ? kSelectionMenu : kWindowMenu);
    if (menu == 0) return;
    const winlib::Point at = winlib::QueryPointerPos();
    winlib::PopupMenu(winlib::HWND_DESKTOP, Client(), menu, at.x, at.y, 0,
                      winlib::PU_HCONSTRAIN | winlib::PU_VCONSTRAIN | winlib::PU_MOUSEBUTTON1 |
                          winlib::PU_MOUSEBUTTON2 | winlib::PU_KEYBOARD);
}

// --- scroll-back ---

void PMTerm::EnterScrollBack() {
    PauseOutput();
    savedCursor_ = cursor;
    savedRows_.resize(std::size_t{total.row} * total.column);
    for (unsigned r = 0; r < total.row; ++r)
        std::copy_n(Row(r), total.column, &savedRows_[std::size_t{r} * total.column]);
    if (!EnterHistory()) {
        savedRows_.clear();
        ResumeOutput();
        return;
    }
    DrawAll();
}

void PMTerm::LeaveScrollBack() {
    if (!InScrollBack()) return;
    for (unsigned r = 0; r < total.row; ++r)
        std::copy_n(&savedRows_[std::size_t{r} * total.column], total.column, Row(r));
    savedRows_.clear();
    cursor = savedCursor_;
    DrawAll();
    ResumeOutput();
}

void PMTerm::ScrollBackPage(bool older) {
    if (!InScrollBack()) {
        if (older) EnterScrollBack();
        return;
    }
    if (older ? HistoryPreviousPage() : HistoryNextPage())
        DrawAll();
    else if (!older)
        LeaveScrollBack();
}

void PMTerm::ScrollBackToOldest() {
    if (!InScrollBack()) EnterScrollBack();
    if (!InScrollBack()) return;
    while (HistoryPreviousPage()) {}
    DrawAll();
}
