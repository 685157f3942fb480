/*
 * Turns a module's accelerator resource into key and command pairs kept by handle, and binds such
 * a table to a window as Qt shortcuts. LoadAccelTable parses the items and stores the table;
 * SetAccelTable later looks it up and makes one QShortcut child per entry, which posts WM_COMMAND
 * when it fires. The table map and the handle counter are shared state, touched only inside OnGui.
 * The shortcuts carry their own copies of key and command, so destroying a table leaves windows
 * that already use it unchanged.
 */
#include "window/accelerators.h"

#include "corelib/resource.h"
#include "window/dispatcher.h"
#include "window/messages.h"
#include "window/resource_names.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QKeySequence>
#include <QShortcut>

#include <cstring>
#include <map>
#include <vector>

namespace winlib {
namespace {

struct Accelerator {
    QKeySequence keys;
    unsigned short command;
};

std::map<HACCEL, std::vector<Accelerator>>& Tables() {
    static std::map<HACCEL, std::vector<Accelerator>> tables;
    return tables;
}
// Handles start at 1, since 0 stands for failure in LoadAccelTable and for no table in
// SetAccelTable.
HACCEL nextTable = 1;

// Marks the shortcuts made here, so that SetAccelTable removes only those and leaves a widget's
// other shortcuts alone.
const char* const kShortcutName = "winlib.accelerator";

int VirtualKey(const char* name) {
    static const std::map<std::string, int> keys{
        {"VK_ESC", Qt::Key_Escape},    {"VK_ENTER", Qt::Key_Return},        {"VK_INSERT", Qt::Key_Insert},
        {"VK_DELETE", Qt::Key_Delete}, {"VK_HOME", Qt::Key_Home},           {"VK_END", Qt::Key_End},
        {"VK_PAGEUP", Qt::Key_PageUp}, {"VK_PAGEDOWN", Qt::Key_PageDown},   {"VK_UP", Qt::Key_Up},
        {"VK_DOWN", Qt::Key_Down},     {"VK_LEFT", Qt::Key_Left},           {"VK_RIGHT", Qt::Key_Right},
        {"VK_TAB", Qt::Key_Tab},       {"VK_BACKSPACE", Qt::Key_Backspace}, {"VK_SPACE", Qt::Key_Space},
    };
    if (auto found = keys.find(name); found != keys.end()) return found->second;
    if (std::strncmp(name, "VK_F", 4) == 0) {
        // The number after the prefix gives an offset from F1: "VK_F5" yields 5 and so Qt::Key_F1
        // + 4. Text that is no number yields 0 and fails the range test.
        int n = std::atoi(name + 4);
        if (n >= 1 && n <= 24) return Qt::Key_F1 + n - 1;
    }
    return 0;
}

// The key sequence of one item, or an empty one when it names no key.
QKeySequence KeysOf(const corelib::ResourceItem& item) {
    long flags = TemplateNumber(item, 2);
    int modifiers = 0;
    if (flags & AF_SHIFT) modifiers |= Qt::SHIFT;
    if (flags & AF_CONTROL) modifiers |= Qt::CTRL;
    if (flags & AF_ALT) modifiers |= Qt::ALT;
    const char* key = item.Text(0);
    if (key == nullptr) return {};
    int code = 0;
    if (flags & AF_VIRTUALKEY) {
        code = VirtualKey(key);
    } else if (std::strlen(key) == 1) {
        // Unsigned, so that a byte above 127 does not turn into a negative key code.
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (c >= 'a' && c <= 'z') {
            code = Qt::Key_A + (c - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            code = Qt::Key_A + (c - 'A');
            // Qt has one code for both cases, so "C" with AF_CONTROL becomes Ctrl+Shift+C while
            // "c" becomes Ctrl+C.
            modifiers |= Qt::SHIFT;
        } else {
            code = c;
        }
    }
    if (code == 0) return {};
    return QKeySequence(code | modifiers);
}

}  // namespace

HACCEL LoadAccelTable(unsigned long module, unsigned long id) {
    const void* data = nullptr;
    unsigned long size = 0;
    if (corelib::GetResource(module, corelib::RT_ACCELTABLE, static_cast<unsigned short>(id), &data, &size) !=
        0)
        return 0;
    corelib::ResourceItem tree(data, size);
    std::vector<Accelerator> table;
    for (unsigned i = 0; i < tree.ChildCount(); ++i) {
        corelib::ResourceItem item = tree.Child(i);
        QKeySequence keys = KeysOf(item);
        if (keys.isEmpty()) continue;
        table.push_back({keys, static_cast<unsigned short>(TemplateNumber(item, 1))});
    }
    if (table.empty()) return 0;
    return OnGui([&] {
        HACCEL handle = nextTable++;
        Tables()[handle] = std::move(table);
        return handle;
    });
}

bool DestroyAccelTable(HACCEL table) {
    return OnGui([&] { return Tables().erase(table) != 0; });
}

bool SetAccelTable(HWND window, HACCEL table) {
    return OnGui([&] {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) return false;
        // The old shortcuts go before the handle is looked up, so an unknown table returns false
        // and leaves the window with no accelerators.
        for (QShortcut* old : widget->findChildren<QShortcut*>(kShortcutName, Qt::FindDirectChildrenOnly))
            delete old;
        if (table == 0) return true;
        auto found = Tables().find(table);
        if (found == Tables().end()) return false;
        for (const Accelerator& accelerator : found->second) {
            auto* shortcut = new QShortcut(accelerator.keys, widget);
            shortcut->setObjectName(kShortcutName);
            shortcut->setContext(Qt::WindowShortcut);
            unsigned short command = accelerator.command;
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [window, command] {
                PostMsg(window, WM_COMMAND, MakeParam(command, 0), MakeParam(CMDSRC_ACCELERATOR, 0));
            });
        }
        return true;
    });
}

}  // namespace winlib
