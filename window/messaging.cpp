// Sent and posted messages, quitting a queue, and the default processing
// that every window shares.
#include "window/application.h"
#include "window/dispatcher.h"
#include "window/drag_drop.h"
#include "window/event_handler.h"
#include "window/message_queue.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace winlib {

// Runs the window's procedure through OnGui and hands back its result, so the caller waits and a
// pointer in mp1 or mp2 may refer to its locals. An unknown window, or one being destroyed,
// answers 0, just as a procedure may.
MRESULT SendMsg(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    return OnGui([&]() -> MRESULT {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr || record->destroying) return 0;
        return record->procedure(window, msg, mp1, mp2);
    });
}

// True means that a dispatcher took the message, not that the window exists or has handled it: the
// handle is not looked up here.
bool PostMsg(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    Dispatcher* dispatcher = Dispatcher::Instance();
    if (dispatcher == nullptr) return false;
    dispatcher->PostWindowMessage({window, msg, mp1, mp2});
    return true;
}

void PostQuit(int code) {
    MessageQueue* queue = MessageQueue::Current();
    // A thread without a queue of its own quits the application's main queue; when there is
    // neither, the code is dropped.
    if (queue == nullptr && theApplication != nullptr) queue = theApplication->MainQueueIfAny();
    if (queue != nullptr) queue->Quit(code);
}

MRESULT DefWindowProc(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    return OnGui([&]() -> MRESULT {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr) return 0;
        // A default procedure in the record goes first; PlainDefault serves the windows that have
        // none.
        if (record->defaultProcedure != nullptr) return record->defaultProcedure(window, msg, mp1, mp2);
        return PlainDefault(window, msg, mp1, mp2);
    });
}

MRESULT PlainDefault(HWND window, unsigned long msg, MPARAM mp1, MPARAM) {
    WindowRecord* record = FindWindow(window);
    if (record == nullptr) return 0;
    switch (msg) {
        case WM_CLOSE:
            // Closing ends the window's queue with code 0; the window itself is not destroyed
            // here.
            if (record->queue != nullptr) record->queue->Quit(0);
            return 0;
        case WM_SETWINDOWPARAMS: {
            auto* params = PointerFromParam<WindowParams>(mp1);
            if (params == nullptr || !(params->status & WPM_TEXT)) return 0;
            record->text = params->text != nullptr ? params->text : "";
            // The record keeps the text for later queries in any case; a title is set just for
            // top-level widgets.
            if (record->widget && record->widget->isWindow())
                record->widget->setWindowTitle(QString::fromStdString(record->text));
            return 1;
        }
        case WM_QUERYWINDOWPARAMS: {
            auto* params = PointerFromParam<WindowParams>(mp1);
            if (params == nullptr) return 0;
            if (params->status & WPM_TEXT) {
                if (params->text == nullptr || params->textLength == 0) return 0;
                // One byte is kept for the terminator: "Settings" with textLength 5 copies "Sett"
                // and reports 4. The zero test above keeps the subtraction from wrapping.
                std::size_t n = std::min<std::size_t>(record->text.size(), params->textLength - 1);
                std::memcpy(params->text, record->text.data(), n);
                params->text[n] = '\0';
                params->textLength = n;
            } else if (params->status & WPM_CCHTEXT) {
                // The length leaves out the terminator, so a buffer for the whole text needs one
                // byte more.
                params->textLength = record->text.size();
            }
            return 1;
        }
        case DM_DRAGOVER:
            return DragAnswer(DOR_NEVERDROP, DO_DEFAULT);
        default:
            return 0;
    }
}

}  // namespace winlib
