/*
 * Gives the program's top-level windows their icon, desktop name, starting place and owner. An
 * application-wide event filter does the work: at the first show of a window it writes WM_CLASS
 * and moves the window into place, and at each show of a parentless one it queues the link to the
 * owner window. That owner is the shared state, an atomic handle read anew at each show. Without
 * an X11 connection the property writes are skipped and placement relies on Qt alone.
 */
#include "window/desktop_identity.h"

#include <QApplication>
#include <QScreen>
#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace winlib {
namespace {

constexpr int kIconSizes[] = {16, 32, 48, 64, 128};

std::atomic<unsigned long> ownerWindow{0};

// Null when Qt runs on a platform other than X11, so callers test the result before using it.
xcb_connection_t* X11() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The owner's place on the screen, or an empty rectangle.
QRect OwnerGeometry(xcb_connection_t* connection, xcb_window_t owner) {
    // xcb hands over replies that the caller must free; a null one means the request failed, for
    // instance because the owner window is gone.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, owner), nullptr);
    if (geometry == nullptr) return {};
    // X11 reports a position relative to the parent window, which may be a window manager's frame,
    // so the owner's origin is translated to root coordinates.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, owner, geometry->root, 0, 0), nullptr);
    QRect place;
    if (at != nullptr) place = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    std::free(at);
    std::free(geometry);
    return place;
}

void StandAbove(QWidget* window, xcb_window_t owner) {
    xcb_connection_t* connection = X11();
    if (connection == nullptr) return;
    const auto self = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, self, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                        32, 1, &owner);
    xcb_flush(connection);
}

// Where a window first appears (see the header).
void Place(QWidget* window) {
    QRect over;
    const auto owner = static_cast<xcb_window_t>(ownerWindow.load());
    if (QWidget* parent = window->parentWidget(); parent != nullptr && parent->window()->isVisible())
        over = parent->window()->frameGeometry();
    else if (owner != 0 && X11() != nullptr)
        over = OwnerGeometry(X11(), owner);
    // An owner that could not be measured also ends up here, because its rectangle is empty.
    if (over.isEmpty() && window->screen() != nullptr) over = window->screen()->availableGeometry();
    if (over.isEmpty()) return;
    QRect placed(QPoint(0, 0), window->frameGeometry().size());
    placed.moveCenter(over.center());
    if (window->screen() != nullptr) {
        const QRect screen = window->screen()->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. On a screen spanning 0 to 1919, a window 400 wide may start at 1519 at most;
        // one 2000 wide would give -81, so it is pinned to 0 and its left edge stays visible.
        placed.moveLeft(std::clamp(placed.left(), screen.left(), std::max(screen.left(), screen.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), screen.top(), std::max(screen.top(), screen.bottom() - placed.height())));
    }
    window->move(placed.topLeft());
}

void NameForTheDesktop(QWidget* window) {
    xcb_connection_t* connection = X11();
    if (connection == nullptr) return;
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    // WM_CLASS holds two strings, instance then class, each ended by a zero byte that counts in
    // the length: a three-letter name makes 8 bytes.
    const QByteArray value = name + '\0' + name + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                        value.constData());
    xcb_flush(connection);
}

class WindowNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                // The mark lives on the widget, so a window that is hidden and shown again keeps
                // the place the user gave it.
                if (!widget->property(kNamed).toBool()) {
                    widget->setProperty(kNamed, true);
                    NameForTheDesktop(widget);
                    Place(widget);
                }
                // Qt clears WM_TRANSIENT_FOR as it maps a window of its own
                // kind: set once the window is out.
                const auto owner = static_cast<xcb_window_t>(ownerWindow.load());
                if (owner != 0 && widget->parentWidget() == nullptr)
                    QMetaObject::invokeMethod(
                        widget, [widget, owner] { StandAbove(widget, owner); }, Qt::QueuedConnection);
            }
        }
        // The filter only observes: false lets the event go on to its receiver.
        return false;
    }

private:
    static constexpr const char* kNamed = "winlib.namedForTheDesktop";
};

}  // namespace

void SetOwnerWindow(unsigned long nativeWindow) { ownerWindow = nativeWindow; }

void IdentifyWindowsToDesktop(QApplication& application) {
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/kaltrix/packaging/icons/%1x%1/kaltrix.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/kaltrix/docs/kaltrix.svg"));
    application.setWindowIcon(icon);
    application.installEventFilter(new WindowNamer(&application));
}

}  // namespace winlib
