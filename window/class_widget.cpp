/*
 * Translates the Qt events of one widget into window messages for its handle. The event handlers
 * pack their data into message parameters and call Send; for keys and drags over the widget the
 * answer also decides whether the event is accepted. PointParam converts points from Qt's top-left
 * origin to a bottom-left one, and NotifySize keeps placed children at their distance from the
 * bottom. Key and drag details travel as pointers to locals, valid only until Send returns.
 */
#include "window/class_widget.h"

#include "window/drag_drop.h"
#include "window/messages.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

namespace winlib {
namespace {

unsigned short KeyStateFlags(Qt::KeyboardModifiers modifiers) {
    unsigned short flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= KC_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= KC_CTRL;
    if (modifiers & Qt::AltModifier) flags |= KC_ALT;
    return flags;
}

// X servers number keys as the Linux input codes plus 8; those are the PC's
// set-1 scan codes, except the keys of the extended block.
unsigned char PcScanCode(quint32 nativeScanCode) {
    // Codes below 9 have no counterpart, and subtracting 8 from a smaller one could wrap round. Of
    // the rest, 38 becomes 30 (0x1E, the A key), and 111 becomes 103, which the switch maps to
    // 0x48 for Up.
    if (nativeScanCode < 9) return 0;
    unsigned code = nativeScanCode - 8;
    switch (code) {
        case 96:
            return 0x1C;  // keypad Enter
        case 97:
            return 0x1D;  // right Ctrl
        case 98:
            return 0x35;  // keypad /
        case 100:
            return 0x38;  // right Alt
        case 102:
            return 0x47;  // Home
        case 103:
            return 0x48;  // Up
        case 104:
            return 0x49;  // Page Up
        case 105:
            return 0x4B;  // Left
        case 106:
            return 0x4D;  // Right
        case 107:
            return 0x4F;  // End
        case 108:
            return 0x50;  // Down
        case 109:
            return 0x51;  // Page Down
        case 110:
            return 0x52;  // Insert
        case 111:
            return 0x53;  // Delete
        default:
            return code < 0x59 ? static_cast<unsigned char>(code) : 0;
    }
}

}  // namespace

ClassWidget::ClassWidget(HWND handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    setProperty("winlib.handle", QVariant::fromValue(handle));
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would be
    // missing the rest of the time.
    setMouseTracking(true);
}

MRESULT ClassWidget::Send(unsigned long msg, MPARAM mp1, MPARAM mp2) {
    return SendMsg(handle_, msg, mp1, mp2);
}

void ClassWidget::NotifySize() {
    QSize now = size();
    if (now == lastSize_) return;
    QSize old = lastSize_;
    // Stored before anything is sent, so a nested call at the same size returns early instead of
    // sending WM_SIZE again.
    lastSize_ = now;
    if (old.height() != now.height()) {
        // Children stay where they were put, measured from the bottom.
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            WindowRecord* record = widget ? FindWindow(HandleOf(widget)) : nullptr;
            // Qt measures y from the top, so the child moves by the change in height: when 100
            // grows to 130, a child 20 high at y 60 goes to y 90 and stays 20 above the bottom.
            if (record != nullptr && record->widget == widget && record->placed)
                widget->move(widget->x(), widget->y() + now.height() - old.height());
        }
    }
    Send(WM_SIZE, MakeParam(old.width(), old.height()), MakeParam(now.width(), now.height()));
}

bool ClassWidget::event(QEvent* event) {
    // Tab and Backtab are keys like any other here, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // keyPressEvent still accepts or ignores the event by the answer to WM_CHAR; returning
            // here only skips the focus move in QWidget::event.
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void ClassWidget::paintEvent(QPaintEvent* event) {
    // The event lives only as long as this call, so paint_ is set just for the time WM_PAINT is
    // handled.
    paint_ = event;
    Send(WM_PAINT);
    paint_ = nullptr;
}

void ClassWidget::resizeEvent(QResizeEvent*) { NotifySize(); }

void ClassWidget::focusInEvent(QFocusEvent*) { Send(WM_SETFOCUS, 0, 1); }
void ClassWidget::focusOutEvent(QFocusEvent*) { Send(WM_SETFOCUS, 0, 0); }

MPARAM ClassWidget::PointParam(const QPointF& position) const {
    // The bottom pixel row is 0: in a widget 100 high, Qt's y 0 becomes 99 and y 99 becomes 0.
    return MakeParam(static_cast<int>(position.x()), static_cast<int>(height() - 1 - position.y()));
}

// clicks is 1 for a press, 0 for a release and 2 for a double click, which select base, base + 1
// and base + 2. Buttons other than left, right and middle send nothing.
void ClassWidget::MouseMessage(QMouseEvent* event, int clicks) {
    unsigned long base = 0;
    switch (event->button()) {
        case Qt::LeftButton:
            base = WM_BUTTON1DOWN;
            break;
        case Qt::RightButton:
            base = WM_BUTTON2DOWN;
            break;
        case Qt::MiddleButton:
            base = WM_BUTTON3DOWN;
            break;
        default:
            return;
    }
    // DOWN, UP and DBLCLK follow each other for every button.
    unsigned long msg = clicks == 0 ? base + 1 : clicks == 2 ? base + 2 : base;
    Send(msg, PointParam(event->position()), MakeParam(0, KeyStateFlags(event->modifiers())));
    event->accept();
}

void ClassWidget::mousePressEvent(QMouseEvent* event) {
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    MouseMessage(event, 1);
}
void ClassWidget::mouseReleaseEvent(QMouseEvent* event) { MouseMessage(event, 0); }
void ClassWidget::mouseDoubleClickEvent(QMouseEvent* event) { MouseMessage(event, 2); }
void ClassWidget::mouseMoveEvent(QMouseEvent* event) {
    Send(WM_MOUSEMOVE, PointParam(event->position()), MakeParam(0, KeyStateFlags(event->modifiers())));
}

void ClassWidget::wheelEvent(QWheelEvent* event) {
    // Qt counts 120 for one wheel notch, so 120 is sent as 1 and -240 as -2.
    Send(WM_BUTTONWHEEL, PointParam(event->position()), MakeParam(0, event->angleDelta().y() / 120));
    event->accept();
}

void ClassWidget::KeyMessage(QKeyEvent* event, bool up) {
    CharMsg key{};
    key.flags = KeyStateFlags(event->modifiers());
    if (up) key.flags |= KC_KEYUP;
    if (event->isAutoRepeat()) key.flags |= KC_PREVDOWN;
    key.repeat = static_cast<unsigned char>(event->count() > 0 ? event->count() : 1);
    key.scanCode = PcScanCode(event->nativeScanCode());
    if (key.scanCode != 0) key.flags |= KC_SCANCODE;
    QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        key.character = text.toUcs4().value(0);
        key.flags |= KC_CHAR;
    } else if (!text.isEmpty()) {
        // Text that is not printable, such as the carriage return of Enter, still fills character
        // but without KC_CHAR.
        key.character = text.toUcs4().value(0);
    }
    key.qtKey = event->key();
    key.nativeKey = event->nativeVirtualKey();
    // An answer of 0 leaves the event ignored, and Qt then offers the key to the parent widget.
    if (Send(WM_CHAR, ParamFromPointer(&key)) != 0)
        event->accept();
    else
        event->ignore();
}

void ClassWidget::keyPressEvent(QKeyEvent* event) { KeyMessage(event, false); }
void ClassWidget::keyReleaseEvent(QKeyEvent* event) { KeyMessage(event, true); }

void ClassWidget::contextMenuEvent(QContextMenuEvent* event) {
    bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    Send(WM_CONTEXTMENU, PointParam(event->pos()), MakeParam(0, fromKeyboard ? 1 : 0));
    event->accept();
}

void ClassWidget::DragMessage(QDropEvent* event, unsigned long msg) {
    DragInfo info = DragInfoOf(event, this);
    MRESULT answer = Send(msg, ParamFromPointer(&info));
    // A drop is accepted whatever the answer; for DM_DRAGOVER the low 16 bits must equal DOR_DROP.
    if (msg == DM_DROP) {
        event->acceptProposedAction();
        return;
    }
    if ((answer & 0xFFFF) == DOR_DROP)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Entering asks the window as a move does, because Qt sends drag moves only to a widget that
// accepted the enter event.
void ClassWidget::dragEnterEvent(QDragEnterEvent* event) { DragMessage(event, DM_DRAGOVER); }
void ClassWidget::dragMoveEvent(QDragMoveEvent* event) { DragMessage(event, DM_DRAGOVER); }
void ClassWidget::dragLeaveEvent(QDragLeaveEvent*) { Send(DM_DRAGLEAVE); }
void ClassWidget::dropEvent(QDropEvent* event) { DragMessage(event, DM_DROP); }

void ClassWidget::closeEvent(QCloseEvent* event) {
    // The window decides: WM_CLOSE's default ends its queue's loop.
    event->ignore();
    Send(WM_CLOSE);
}

void ClassWidget::showEvent(QShowEvent*) { Send(WM_SHOW, 1); }
void ClassWidget::hideEvent(QHideEvent*) { Send(WM_SHOW, 0); }

}  // namespace winlib
