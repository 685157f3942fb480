/*
 * Keeps the process-wide tables of window classes and windows, and translates between handles and
 * widgets. A new window takes a number from NewHandle, is stored by AddWindow under its record's
 * handle, and stays findable until RemoveWindow. Going from widget to handle uses a property on
 * the widget, while the reverse goes through the record.
 */
#include "window/window_table.h"

#include <atomic>

namespace winlib {
namespace {

std::map<std::string, std::unique_ptr<WindowClass>>& Classes() {
    static std::map<std::string, std::unique_ptr<WindowClass>> classes;
    return classes;
}

std::map<HWND, std::unique_ptr<WindowRecord>>& Windows() {
    static std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    return windows;
}

// Handles start above the reserved ones (HWND_DESKTOP ... HWND_BOTTOM).
std::atomic<HWND> nextHandle{0x10000};

}  // namespace

const WindowClass* FindClass(const std::string& name) {
    auto found = Classes().find(name);
    return found == Classes().end() ? nullptr : found->second.get();
}

const WindowClass* AddClass(WindowClass windowClass) {
    auto& slot = Classes()[windowClass.name];
    // The first registration of a name wins; a later one is dropped and gets the existing class
    // back.
    if (!slot) slot = std::make_unique<WindowClass>(std::move(windowClass));
    return slot.get();
}

WindowRecord* FindWindow(HWND window) {
    auto found = Windows().find(window);
    return found == Windows().end() ? nullptr : found->second.get();
}

WindowRecord* FindWindow(const QWidget* widget) { return FindWindow(HandleOf(widget)); }

// The table takes ownership, and a record already under that handle is destroyed.
WindowRecord& AddWindow(std::unique_ptr<WindowRecord> record) {
    auto& slot = Windows()[record->handle];
    slot = std::move(record);
    return *slot;
}

// Destroys the record too, so pointers from FindWindow become invalid.
void RemoveWindow(HWND window) { Windows().erase(window); }

HWND NewHandle() { return nextHandle++; }

// Returns a copy, so callers may remove windows while looping.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (auto& [handle, record] : Windows())
        if (record->parent == parent) children.push_back(handle);
    return children;
}

void ForgetQueue(const MessageQueue* queue, MessageQueue* replacement) {
    for (auto& entry : Windows())
        if (entry.second->queue == queue) entry.second->queue = replacement;
}

HWND HandleOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        QVariant handle = widget->property("winlib.handle");
        if (handle.isValid()) return handle.value<HWND>();
    }
    return 0;
}

QWidget* WidgetOf(HWND window) {
    WindowRecord* record = FindWindow(window);
    // The QPointer turns null once Qt deletes the widget, even if the record remains.
    return record == nullptr ? nullptr : record->widget.data();
}

}  // namespace winlib
