#include "window/desktop_identity.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <xcb/xcb.h>

namespace winlib {
namespace {

constexpr int kIconSizes[] = {16, 32, 48, 64, 128};

void NameForTheDesktop(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    const QByteArray value = name + '\0' + name + '\0';
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                        value.constData());
    xcb_flush(x11->connection());
}

class WindowNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && !widget->property(kNamed).toBool()) {
                widget->setProperty(kNamed, true);
                NameForTheDesktop(widget);
            }
        }
        return false;
    }

private:
    static constexpr const char* kNamed = "winlib.namedForTheDesktop";
};

}  // namespace

void IdentifyWindowsToDesktop(QApplication& application) {
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/kaltrix/packaging/icons/%1x%1/kaltrix.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/kaltrix/docs/kaltrix.svg"));
    application.setWindowIcon(icon);
    application.installEventFilter(new WindowNamer(&application));
}

}  // namespace winlib
