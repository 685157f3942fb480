/*
 * Runs and ends a thread's message loop. Quit either goes through the dispatcher or straight to
 * QuitNow, which stops a running Qt loop or leaves a pending quit for Run to pick up. The mutex
 * guards the quit state and the loop pointer.
 */
#include "window/message_queue.h"

#include "window/application.h"
#include "window/dispatcher.h"
#include "window/window_table.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace winlib {
namespace {

thread_local MessageQueue* current = nullptr;

}  // namespace

// Queues of a thread form a stack: each remembers the one before it, and the destructor restores
// that.
MessageQueue::MessageQueue() : previous_(current), onGuiThread_(OnGuiThread()) { current = this; }

MessageQueue::~MessageQueue() {
    if (current == this) current = previous_;
    // Windows made under this loop outlive it on the application's.
    MessageQueue* main = theApplication != nullptr ? theApplication->MainQueueIfAny() : nullptr;
    // When the application's own queue is the one going away, there is no fallback and null is
    // passed.
    MessageQueue* fallback = main != this ? main : nullptr;
    OnGui([&] { ForgetQueue(this, fallback); });
}

MessageQueue* MessageQueue::Current() { return current; }

int MessageQueue::Run() {
    std::unique_lock lock(mutex_);
    if (!onGuiThread_) {
        // The condition is tested before waiting, so an earlier quit is not missed.
        quitArrived_.wait(lock, [this] { return quitPending_; });
        quitPending_ = false;
        return quitCode_;
    }
    if (quitPending_) {
        quitPending_ = false;
        return quitCode_;
    }
    QEventLoop loop;
    loop_ = &loop;
    // QuitNow needs this mutex to stop the loop, so it must not be held during exec.
    lock.unlock();
    int code = loop.exec();
    lock.lock();
    loop_ = nullptr;
    quitPending_ = false;
    return code;
}

void MessageQueue::Quit(int code) {
    Dispatcher* dispatcher = Dispatcher::Instance();
    if (onGuiThread_ && dispatcher != nullptr)
        dispatcher->PostQuit(this, code);
    else
        QuitNow(code);
}

void MessageQueue::QuitNow(int code) {
    std::lock_guard lock(mutex_);
    quitCode_ = code;
    if (loop_ != nullptr) {
        loop_->exit(code);
        return;
    }
    quitPending_ = true;
    quitArrived_.notify_all();
}

void WaitDispatching(const std::function<bool()>& done, unsigned long step) {
    if (done()) return;
    if (!OnGuiThread()) {
        do std::this_thread::sleep_for(std::chrono::milliseconds(step));
        while (!done());
        return;
    }
    QEventLoop loop;
    QTimer timer;
    // This loop is not stored in a queue's loop_, so QuitNow does not end the wait.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    timer.start(static_cast<int>(step));
    loop.exec();
}

}  // namespace winlib
