// Inside the framework: what it knows of each window class and each window,
// and the tables that find them by name and by handle. Used on the GUI
// thread only.
#pragma once

#include "window/messages.h"
#include "window/types.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace winlib {

class BaseWindow;
class MessageQueue;
struct WindowRecord;

// Makes the widget of a new window of a standard control class.
using ControlFactory = std::function<QWidget*(WindowRecord& record, QWidget* parent)>;

struct WindowClass {
    std::string name;
    WindowProc procedure = nullptr;
    unsigned long style = 0;
    unsigned long dataSize = 0;
    ControlFactory makeWidget;              // empty for the program's own classes
    WindowProc defaultProcedure = nullptr;  // default processing, when not the plain one
};

struct WindowRecord {
    HWND handle = 0;
    QPointer<QWidget> widget;
    const WindowClass* windowClass = nullptr;
    WindowProc procedure = nullptr;         // the class's, or a dialog's own
    WindowProc defaultProcedure = nullptr;  // what DefWindowProc does for it
    std::vector<unsigned char> data;
    std::string text;
    unsigned long style = 0;
    unsigned long id = 0;
    HWND parent = 0, owner = 0;
    MessageQueue* queue = nullptr;
    BaseWindow* object = nullptr;
    std::map<unsigned long, QTimer*> timers;
    bool placed = false;  // positioned from the parent's bottom edge
    bool destroying = false;
};

// Classes by name.
const WindowClass* FindClass(const std::string& name);
const WindowClass* AddClass(WindowClass windowClass);

// Windows by handle and by widget.
WindowRecord* FindWindow(HWND window);
WindowRecord* FindWindow(const QWidget* widget);
WindowRecord& AddWindow(std::unique_ptr<WindowRecord> record);
void RemoveWindow(HWND window);
HWND NewHandle();
std::vector<HWND> ChildrenOf(HWND parent);
// Windows whose loop was `queue` fall back to the application's.
void ForgetQueue(const MessageQueue* queue, MessageQueue* replacement);

// The default processing that every window shares.
MRESULT PlainDefault(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2);

// Places a widget at (x, y) from its parent's bottom-left corner.
void PlaceWidget(QWidget* widget, long x, long y, long cx, long cy);
// The height that positions inside `parent` count from (the screen's for none).
int HeightOf(const QWidget* parent);

// The handle of a widget, or of the nearest ancestor that is a window.
HWND HandleOf(const QWidget* widget);
QWidget* WidgetOf(HWND window);

}  // namespace winlib
