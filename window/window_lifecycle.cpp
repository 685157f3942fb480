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

HWND CreateWindow(const WindowSpec& spec) {
    // Windows need the application (and its GUI thread) first.
    if (spec.className == nullptr || Dispatcher::Instance() == nullptr || theApplication == nullptr) return 0;
    MessageQueue* callerQueue = MessageQueue::Current();
    return OnGui([&]() -> HWND {
        const WindowClass* windowClass = FindClass(spec.className);
        if (windowClass == nullptr) return 0;
        QWidget* parentWidget = nullptr;
        if (spec.parent != HWND_DESKTOP) {
            parentWidget = WidgetOf(spec.parent);
            if (parentWidget == nullptr) return 0;
        }
        auto owned = std::make_unique<WindowRecord>();
        owned->handle = NewHandle();
        owned->windowClass = windowClass;
        owned->procedure = windowClass->procedure;
        owned->defaultProcedure = windowClass->defaultProcedure;
        owned->data.assign(windowClass->dataSize, 0);
        owned->text = spec.text != nullptr ? spec.text : "";
        owned->style = spec.style;
        owned->id = spec.id;
        owned->parent = spec.parent;
        owned->owner = spec.owner;
        owned->queue = callerQueue != nullptr ? callerQueue : &theApplication->MainQueue();
        WindowRecord& placed = AddWindow(std::move(owned));

        QWidget* widget = windowClass->makeWidget ? windowClass->makeWidget(placed, parentWidget)
                                                  : new ClassWidget(placed.handle, parentWidget);
        widget->setProperty("winlib.handle", QVariant::fromValue(placed.handle));
        placed.widget = widget;
        PlaceWidget(widget, spec.x, spec.y, spec.cx, spec.cy);
        placed.placed = parentWidget != nullptr;
        if (spec.style & WS_DISABLED) widget->setEnabled(false);

        HWND handle = placed.handle;
        CreateStruct create{placed.text.c_str(), spec.className, spec.style, spec.x, spec.y, spec.cx, spec.cy,
                            spec.parent,         spec.owner,     spec.id};
        if (SendMsg(handle, WM_CREATE, ParamFromPointer(spec.controlData), ParamFromPointer(&create)) != 0) {
            DestroyWindow(handle);
            return 0;
        }
        if (auto* classWidget = dynamic_cast<ClassWidget*>(widget); classWidget && spec.cx > 0 && spec.cy > 0)
            classWidget->NotifySize();
        if (spec.insertBehind == HWND_BOTTOM)
            widget->lower();
        else
            widget->raise();
        if (spec.style & WS_VISIBLE) widget->show();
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
