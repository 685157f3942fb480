// Registering classes, creating and destroying windows.
#include "window/application.h"
#include "window/class_widget.h"
#include "window/dispatcher.h"
#include "window/message_queue.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QTimer>

namespace winlib {

bool RegisterClass(HAB, const char* name, WindowProc procedure, unsigned long classStyle,
                   unsigned long dataSize) {
    if (name == nullptr || *name == '\0' || procedure == nullptr) return false;
    return OnGui([&] {
        if (const WindowClass* known = FindClass(name)) return known->procedure == procedure;
        AddClass({.name = name,
                  .procedure = procedure,
                  .style = classStyle,
                  .dataSize = dataSize,
                  .makeWidget = {},
                  .defaultProcedure = nullptr});
        return true;
    });
}

HWND CreateWindow(const WindowSpec& params) {
    // Windows need the application (and its GUI thread) first.
    if (params.className == nullptr || Dispatcher::Instance() == nullptr || theApplication == nullptr)
        return 0;
    MessageQueue* callerQueue = MessageQueue::Current();
    return OnGui([&]() -> HWND {
        const WindowClass* windowClass = FindClass(params.className);
        if (windowClass == nullptr) return 0;
        QWidget* parentWidget = nullptr;
        if (params.parent != HWND_DESKTOP) {
            parentWidget = WidgetOf(params.parent);
            if (parentWidget == nullptr) return 0;
        }
        auto owned = std::make_unique<WindowRecord>();
        owned->handle = NewHandle();
        owned->windowClass = windowClass;
        owned->procedure = windowClass->procedure;
        owned->defaultProcedure = windowClass->defaultProcedure;
        owned->data.assign(windowClass->dataSize, 0);
        owned->text = params.text != nullptr ? params.text : "";
        owned->style = params.style;
        owned->id = params.id;
        owned->parent = params.parent;
        owned->owner = params.owner;
        owned->queue = callerQueue != nullptr ? callerQueue : &theApplication->MainQueue();
        WindowRecord& placed = AddWindow(std::move(owned));

        QWidget* widget = windowClass->makeWidget ? windowClass->makeWidget(placed, parentWidget)
                                                  : new ClassWidget(placed.handle, parentWidget);
        widget->setProperty("winlib.handle", QVariant::fromValue(placed.handle));
        placed.widget = widget;
        PlaceWidget(widget, params.x, params.y, params.cx, params.cy);
        placed.placed = parentWidget != nullptr;
        if (params.style & WS_DISABLED) widget->setEnabled(false);

        HWND handle = placed.handle;
        CreateStruct create{placed.text.c_str(), params.className, params.style,  params.x,     params.y,
                            params.cx,           params.cy,        params.parent, params.owner, params.id};
        if (SendMsg(handle, WM_CREATE, ParamFromPointer(params.controlData), ParamFromPointer(&create)) !=
            0) {
            DestroyWindow(handle);
            return 0;
        }
        if (auto* classWidget = dynamic_cast<ClassWidget*>(widget);
            classWidget && params.cx > 0 && params.cy > 0)
            classWidget->NotifySize();
        if (params.insertBehind == HWND_BOTTOM)
            widget->lower();
        else
            widget->raise();
        if (params.style & WS_VISIBLE) widget->show();
        return handle;
    });
}

namespace {

void DestroyTree(HWND window) {
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroying) return;
    record->destroying = true;
    record->procedure(window, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(window)) DestroyTree(child);
    record = FindWindow(window);
    for (auto& [id, timer] : record->timers) {
        timer->stop();
        timer->deleteLater();
    }
    if (QWidget* widget = record->widget) {
        widget->hide();
        widget->setProperty("winlib.handle", QVariant());
        widget->deleteLater();
    }
    RemoveWindow(window);
}

}  // namespace

bool DestroyWindow(HWND window) {
    return OnGui([&] {
        if (FindWindow(window) == nullptr) return false;
        DestroyTree(window);
        return true;
    });
}

bool IsWindow(HWND window) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        return record != nullptr && !record->destroying;
    });
}

}  // namespace winlib
