// What a window is like: text, position, visibility, focus, relations,
// window data, presentation font.
#include "window/class_widget.h"
#include "window/dispatcher.h"
#include "window/font_names.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace winlib {

// Every flip between y counted up from the bottom and Qt's y counted down from the top starts from
// this height. With no parent and no screen it is 0.
int HeightOf(const QWidget* parent) {
    if (parent != nullptr) return parent->height();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0;
}

// Here y is the widget's bottom edge, measured up from the parent's bottom. In a parent 400 high,
// y 10 and cy 30 give a Qt top of 400 - 10 - 30 = 360.
void PlaceWidget(QWidget* widget, long x, long y, long cx, long cy) {
    int parentHeight = HeightOf(widget->parentWidget());
    widget->setGeometry(static_cast<int>(x), static_cast<int>(parentHeight - y - cy), static_cast<int>(cx),
                        static_cast<int>(cy));
}

// The text travels as a message, so the window's own procedure decides what to do with it. The
// length leaves out the terminator, and null is sent as an empty string.
bool SetWindowText(HWND window, const char* text) {
    WindowParams params{WPM_TEXT, text != nullptr ? std::strlen(text) : 0,
                        const_cast<char*>(text ? text : "")};
    return SendMsg(window, WM_SETWINDOWPARAMS, ParamFromPointer(&params)) != 0;
}

// Asks twice, first for the length and then for the characters. A zero answer to either message
// yields an empty string, so failure and empty text look the same to the caller.
std::string QueryWindowText(HWND window) {
    WindowParams length{WPM_CCHTEXT, 0, nullptr};
    if (SendMsg(window, WM_QUERYWINDOWPARAMS, ParamFromPointer(&length)) == 0) return {};
    // One byte more than the reported length leaves room for the terminator.
    std::string text(length.textLength + 1, '\0');
    WindowParams query{WPM_TEXT, text.size(), text.data()};
    if (SendMsg(window, WM_QUERYWINDOWPARAMS, ParamFromPointer(&query)) == 0) return {};
    // Cuts off the terminator and any unused tail, for instance when the text got shorter between
    // the two messages.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The steps run in a fixed order: geometry, stacking, show, hide, activate, then the size notice.
// It fails only when the window has no record or no widget.
bool SetWindowPos(HWND window, HWND insertBehind, long x, long y, long cx, long cy, unsigned long flags) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr || !record->widget) return false;
        QWidget* widget = record->widget;
        SWP now;
        // Supplies the half that the flags leave out. This enters OnGui from inside OnGui, so
        // nested calls have to work.
        QueryWindowPos(window, &now);
        if (flags & (SWP_MOVE | SWP_SIZE)) {
            if (!(flags & SWP_MOVE)) x = now.x, y = now.y;
            // With only a move the size is kept. With only a resize y is kept, so the bottom edge
            // stays put: in a parent 400 high, growing cy from 30 to 50 at y 10 moves the Qt top
            // from 360 to 340.
            if (!(flags & SWP_SIZE)) cx = now.cx, cy = now.cy;
            PlaceWidget(widget, x, y, cx, cy);
            // Stays false for a widget without a parent, whose position counts from the screen.
            record->placed = widget->parentWidget() != nullptr;
        }
        if (flags & SWP_ZORDER) {
            // HWND_TOP, and also a handle that has no widget, end up in the raise branch. Qt's
            // stackUnder expects both widgets to be siblings.
            if (insertBehind == HWND_BOTTOM)
                widget->lower();
            else if (QWidget* behind = insertBehind == HWND_TOP ? nullptr : WidgetOf(insertBehind))
                widget->stackUnder(behind);
            else
                widget->raise();
        }
        if (flags & SWP_SHOW) widget->show();
        // Hiding comes after showing, so a call with both flags leaves the widget hidden.
        if (flags & SWP_HIDE) widget->hide();
        if (flags & SWP_ACTIVATE) {
            // Activation applies to the top-level window that holds the widget, even when the
            // handle names a child.
            widget->window()->raise();
            widget->window()->activateWindow();
        }
        if (auto* classWidget = dynamic_cast<ClassWidget*>(widget)) classWidget->NotifySize();
        return true;
    });
}

// The inverse of PlaceWidget, so its result can be passed straight back. When it fails, the
// structure is left untouched.
bool QueryWindowPos(HWND window, SWP* position) {
    if (position == nullptr) return false;
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        QRect at = widget->geometry();
        position->hwnd = window;
        position->x = at.x();
        position->cx = at.width();
        position->cy = at.height();
        position->y = HeightOf(widget->parentWidget()) - at.y() - at.height();
        return true;
    });
}

// The rectangle is in the window's own coordinates, so its origin is 0, 0 and nothing needs
// flipping. An unknown window gives a default Rect.
Rect QueryWindowRect(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        return widget == nullptr ? Rect{} : Rect{0, 0, widget->width(), widget->height()};
    });
}

Rect QueryScreenRect() {
    return OnGui([] {
        int height = HeightOf(nullptr);
        QScreen* screen = QGuiApplication::primaryScreen();
        return Rect{0, 0, screen != nullptr ? screen->geometry().width() : 0, height};
    });
}

Point QueryPointerPos() {
    return OnGui([] {
        QPoint at = QCursor::pos();
        // The extra 1 is there because this flips a pixel row, not an edge. On a screen 1080 high,
        // Qt row 1079 becomes 0 and row 0 becomes 1079.
        return Point{at.x(), HeightOf(nullptr) - 1 - at.y()};
    });
}

// Both handles are checked before the loop, so a failed call changes no point. A count of 0
// succeeds without touching the array.
bool MapWindowPoints(HWND from, HWND to, Point* points, int count) {
    return OnGui([&] {
        QWidget* source = from == HWND_DESKTOP ? nullptr : WidgetOf(from);
        QWidget* target = to == HWND_DESKTOP ? nullptr : WidgetOf(to);
        if ((from != HWND_DESKTOP && source == nullptr) || (to != HWND_DESKTOP && target == nullptr))
            return false;
        for (int i = 0; i < count; ++i) {
            // Each point goes from bottom-up source to Qt source, to global, to Qt target, to
            // bottom-up target. For a source 200 high whose top is at global row 100, y 0 is row
            // 199 and global 299; on a desktop 1080 high that gives 780.
            QPoint at(static_cast<int>(points[i].x), static_cast<int>(HeightOf(source) - 1 - points[i].y));
            QPoint global = source != nullptr ? source->mapToGlobal(at) : at;
            QPoint local = target != nullptr ? target->mapFromGlobal(global) : global;
            points[i] = {local.x(), HeightOf(target) - 1 - local.y()};
        }
        return true;
    });
}

bool ShowWindow(HWND window, bool show) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        widget->setVisible(show);
        return true;
    });
}

bool IsWindowVisible(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        // Qt reports false here while an ancestor is hidden, even if this widget itself was shown.
        return widget != nullptr && widget->isVisible();
    });
}

bool EnableWindow(HWND window, bool enable) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        widget->setEnabled(enable);
        return true;
    });
}

bool SetFocus(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        widget->setFocus(Qt::OtherFocusReason);
        return true;
    });
}

HWND QueryFocus() {
    // The focus may sit on an inner widget with no handle of its own; HandleOf then climbs to the
    // window around it. No focus gives 0.
    return OnGui([] { return HandleOf(QApplication::focusWidget()); });
}

bool ActivateWindow(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        widget->window()->raise();
        widget->window()->activateWindow();
        return true;
    });
}

// Null marks the whole widget. Otherwise the area's top edge is flipped without the extra 1, since
// it is an edge: a top of 50 in a widget 100 high starts at Qt row 50.
bool InvalidateRect(HWND window, const Rect* area) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        if (area == nullptr)
            widget->update();
        else
            widget->update(static_cast<int>(area->left), static_cast<int>(widget->height() - area->top),
                           static_cast<int>(area->Width()), static_cast<int>(area->Height()));
        return true;
    });
}

bool UpdateWindow(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        // Paints before returning, whereas the update calls in InvalidateRect only queue a paint.
        widget->repaint();
        return true;
    });
}

HWND ParentOf(HWND window) {
    return OnGui([&]() -> HWND {
        WindowRecord* record = FindWindow(window);
        return record != nullptr ? record->parent : 0;
    });
}

HWND OwnerOf(HWND window) {
    return OnGui([&]() -> HWND {
        WindowRecord* record = FindWindow(window);
        return record != nullptr ? record->owner : 0;
    });
}

unsigned long WindowId(HWND window) {
    return OnGui([&]() -> unsigned long {
        WindowRecord* record = FindWindow(window);
        return record != nullptr ? record->id : 0;
    });
}

unsigned long WindowStyle(HWND window) {
    return OnGui([&]() -> unsigned long {
        WindowRecord* record = FindWindow(window);
        return record != nullptr ? record->style : 0;
    });
}

// Looks at direct children only, in handle order, so the lowest handle wins when ids repeat.
HWND WindowFromId(HWND parent, unsigned long id) {
    return OnGui([&]() -> HWND {
        for (HWND child : ChildrenOf(parent))
            if (FindWindow(child)->id == id) return child;
        return 0;
    });
}

namespace {

template <class Value>
bool ReadData(HWND window, unsigned long offset, Value* value) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        // Testing the offset first keeps the unsigned subtraction from wrapping. With 8 bytes of
        // data, a two-byte value fits at offset 6 but is refused at 7.
        if (record == nullptr || offset > record->data.size() || record->data.size() - offset < sizeof(Value))
            return false;
        // Copying bytes lets a value sit at any offset, whatever its alignment.
        std::memcpy(value, record->data.data() + offset, sizeof(Value));
        return true;
    });
}

template <class Value>
bool WriteData(HWND window, unsigned long offset, Value value) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr || offset > record->data.size() || record->data.size() - offset < sizeof(Value))
            return false;
        std::memcpy(record->data.data() + offset, &value, sizeof(Value));
        return true;
    });
}

}  // namespace

// A failed read returns 0, which the caller cannot tell from a stored 0.
unsigned short QueryWindowUShort(HWND window, unsigned long offset) {
    unsigned short value = 0;
    ReadData(window, offset, &value);
    return value;
}

bool SetWindowUShort(HWND window, unsigned long offset, unsigned short value) {
    return WriteData(window, offset, value);
}

void* QueryWindowPtr(HWND window, unsigned long offset) {
    void* value = nullptr;
    ReadData(window, offset, &value);
    return value;
}

bool SetWindowPtr(HWND window, unsigned long offset, void* value) { return WriteData(window, offset, value); }

bool SetPresParamFont(HWND window, const char* pointsDotFace) {
    if (pointsDotFace == nullptr) return false;
    bool set = OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        widget->setFont(FontFromPresParam(pointsDotFace));
        return true;
    });
    // Sent only once the widget has the new font, so a handler that asks WindowFont sees the new
    // one.
    if (set) SendMsg(window, WM_PRESPARAMCHANGED);
    return set;
}

QFont WindowFont(HWND window) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        return widget != nullptr ? widget->font() : QApplication::font();
    });
}

QWidget* WindowWidget(HWND window) { return WidgetOf(window); }
HWND WindowFromWidget(const QWidget* widget) { return HandleOf(widget); }

void Beep(unsigned long, unsigned long) {
    OnGui([] { QApplication::beep(); });
}

}  // namespace winlib
