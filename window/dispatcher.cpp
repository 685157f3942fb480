/*
 * Carries messages, quits and calls from any thread to the GUI thread. Each post wraps its data in
 * an event type of its own and hands it to Qt's queue; event() later unpacks it and calls the
 * window procedure, the queue or the function. The single live Dispatcher publishes itself in an
 * atomic pointer, which OnGui reads from other threads.
 */
#include "window/dispatcher.h"

#include "window/application.h"
#include "window/event_handler.h"
#include "window/message_queue.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <future>

namespace winlib {
namespace {

std::atomic<Dispatcher*> instance{nullptr};

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct MessageEvent : QEvent {
    // The message is copied, so the poster's structure may go away before delivery; Qt deletes the
    // event itself.
    explicit MessageEvent(const MessageStruct& m) : QEvent(kMessageEvent), message(m) {}
    MessageStruct message;
};

struct QuitEvent : QEvent {
    // The queue is held by plain pointer and must still exist when the event arrives.
    QuitEvent(MessageQueue* q, int c) : QEvent(kQuitEvent), queue(q), code(c) {}
    MessageQueue* queue;
    int code;
};

struct CallEvent : QEvent {
    explicit CallEvent(std::function<void()> c) : QEvent(kCallEvent), call(std::move(c)) {}
    std::function<void()> call;
};

}  // namespace

Dispatcher::Dispatcher() { instance = this; }
Dispatcher::~Dispatcher() { instance = nullptr; }

Dispatcher* Dispatcher::Instance() { return instance; }

void Dispatcher::PostWindowMessage(const MessageStruct& message) {
    QCoreApplication::postEvent(this, new MessageEvent(message));
}

void Dispatcher::PostQuit(MessageQueue* queue, int code) {
    QCoreApplication::postEvent(this, new QuitEvent(queue, code));
}

void Dispatcher::RunBlocking(const std::function<void()>& call) {
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this function does not return before the call has run.
    // On the GUI thread the wait would block the very loop that must deliver the event, which is
    // why OnGui calls directly there.
    QCoreApplication::postEvent(this, new CallEvent([&] {
                                    call();
                                    done.set_value();
                                }));
    finished.wait();
}

bool Dispatcher::event(QEvent* event) {
    if (event->type() == kMessageEvent) {
        const MessageStruct& m = static_cast<MessageEvent*>(event)->message;
        // A posted WM_QUIT ends the loop of the window's queue and does not reach the window
        // procedure.
        if (m.msg == WM_QUIT) {
            WindowRecord* record = FindWindow(m.hwnd);
            if (record != nullptr && record->queue != nullptr) record->queue->QuitNow(0);
            return true;
        }
        // The window may have gone between post and delivery; its message is then dropped.
        if (WindowRecord* record = FindWindow(m.hwnd); record != nullptr && !record->destroying)
            record->procedure(m.hwnd, m.msg, m.mp1, m.mp2);
        return true;
    }
    if (event->type() == kQuitEvent) {
        auto* quit = static_cast<QuitEvent*>(event);
        quit->queue->QuitNow(quit->code);
        return true;
    }
    if (event->type() == kCallEvent) {
        static_cast<CallEvent*>(event)->call();
        return true;
    }
    return QObject::event(event);
}

}  // namespace winlib
