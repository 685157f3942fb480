#include "window/application.h"

#include "window/controls.h"
#include "window/desktop_identity.h"
#include "window/dispatcher.h"
#include "window/message_queue.h"

#include <QApplication>

#include <cstdlib>
#include <thread>

namespace winlib {

Application* theApplication = nullptr;

namespace {

std::thread::id guiThread;

int defaultArgc = 1;
char defaultName[] = "kaltrix";
char* defaultArgv[] = {defaultName, nullptr};

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

}  // namespace

void Initialise() {
    // Without a display the programs still run, drawing into memory; a
    // display that cannot be reached (a stale DISPLAY) ends up there too,
    // where Qt on its own would stop the program.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return;
    const char* tried = !HasDisplay()              ? "offscreen"
                        : IsSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen"
                                                   : "xcb;offscreen";
    setenv("QT_QPA_PLATFORM", tried, 1);
}

Application::Application() : Application(defaultArgc, defaultArgv) {}

Application::Application(int& argc, char** argv) {
    Initialise();
    guiThread = std::this_thread::get_id();
    if (QApplication::instance() == nullptr) qt_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    IdentifyWindowsToDesktop(*qApp);
    new Dispatcher;
    queue_ = std::make_unique<MessageQueue>();
    RegisterStandardControls();
}

Application::~Application() {
    // A window destroyed after the loop has ended leaves its widget to a
    // later turn of the loop, which the program no longer takes: the
    // widgets go here, while Qt's application still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    queue_.reset();
    delete Dispatcher::Instance();
    if (theApplication == this) theApplication = nullptr;
}

bool Application::OnDisplay() const { return QGuiApplication::platformName() != "offscreen"; }

int Application::Run() { return queue_->Run(); }

bool OnGuiThread() { return std::this_thread::get_id() == guiThread; }

}  // namespace winlib
