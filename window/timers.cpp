// Window timers: WM_TIMER to the window every interval until stopped.
#include "window/dispatcher.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QTimer>

namespace winlib {

bool StartTimer(HWND window, unsigned long id, unsigned long milliseconds) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr || !record->widget) return false;
        QTimer*& timer = record->timers[id];
        if (timer == nullptr) {
            timer = new QTimer(record->widget);
            QObject::connect(timer, &QTimer::timeout,
                             [window, id] { SendMsg(window, WM_TIMER, MPARAM(id)); });
        }
        timer->start(static_cast<int>(milliseconds));
        return true;
    });
}

bool StopTimer(HWND window, unsigned long id) {
    return OnGui([&] {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr) return false;
        auto found = record->timers.find(id);
        if (found == record->timers.end()) return false;
        found->second->stop();
        found->second->deleteLater();
        record->timers.erase(found);
        return true;
    });
}

}  // namespace winlib
