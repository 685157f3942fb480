// The message loop of one thread. On the GUI thread it runs Qt's event loop;
// on any other thread it only waits for WM_QUIT, since the windows created
// there live on the GUI thread and get their messages there. A quit that
// arrives before Run() is kept, so Run() then returns at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class QEventLoop;

namespace winlib {

class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Runs until Quit(); returns Quit's code.
    int Run();
    // Thread-safe; ordered after the messages posted before it.
    void Quit(int code = 0);

    // The queue of the calling thread: the one it made last, the
    // application's on the GUI thread, or null.
    static MessageQueue* Current();

private:
    friend class Dispatcher;
    void QuitNow(int code);

    MessageQueue* previous_;
    bool onGuiThread_;
    std::mutex mutex_;
    std::condition_variable quitArrived_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    QEventLoop* loop_ = nullptr;
};

// Waits until `done` answers true, asking it every `step` milliseconds. On
// the GUI thread the windows' messages are delivered meanwhile, so a thread
// waited for may still call on the windows (a quit that arrives is kept for
// the loop it ends); on any other thread it only waits.
void WaitDispatching(const std::function<bool()>& done, unsigned long step);

}  // namespace winlib
