// The application object: one per program, on the thread that runs the
// windows (the GUI thread). It starts Qt's application (on the display when
// there is one, on Qt's offscreen platform when DISPLAY and WAYLAND_DISPLAY
// are both unset, the display cannot be reached, or QT_QPA_PLATFORM says
// so) and owns that thread's message queue.
#pragma once

#include "window/types.h"

#include <memory>

class QApplication;

namespace winlib {

class MessageQueue;

// Library initialisation: picks the platform. Idempotent; the application
// constructor calls it too.
void Initialise();

class Application {
public:
    // argc and argv must outlive the object (Qt keeps them). With no
    // arguments the program's name is "kaltrix".
    Application();
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    HAB AnchorBlock() const { return 1; }
    HMQ Queue() const { return 1; }
    MessageQueue& MainQueue() { return *queue_; }
    // The same, or null while the application makes or ends it.
    MessageQueue* MainQueueIfAny() { return queue_.get(); }

    // False on the offscreen platform: the windows are drawn into memory
    // only, and no one sees them.
    bool OnDisplay() const;

    // The message loop: returns when WM_QUIT reaches this thread's queue
    // (a window's default close, PostQuit, PostMsg(window, WM_QUIT)).
    int Run();

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<MessageQueue> queue_;
};

// The program's application object; the program sets it.
extern Application* theApplication;

// True on the thread that created the application object.
bool OnGuiThread();

}  // namespace winlib
