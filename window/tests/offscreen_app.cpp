/*
 * Creates the shared application on first use and pumps Qt's event queue by hand, so that tests
 * can wait for a condition without entering Run().
 */
#include "offscreen_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace winlib::testing {

Application& TestApplication() {
    static Application* application = [] {
        // Must precede the constructor, since Qt picks its platform plugin there; the 1 overrides
        // an inherited value.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* made = new Application;
        theApplication = made;
        return made;
    }();
    return *application;
}

bool RunUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Checked after done() has failed, so a condition already met succeeds even with a timeout
        // of 0.
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void Drain() {
    // Repeated so that events queued by one pass can be delivered by a later one.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace winlib::testing
