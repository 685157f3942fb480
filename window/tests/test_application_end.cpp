// A program's end: the windows it destroys once its message loop has
// ended (a terminal object that goes after Run() returns) are freed with
// the application, not left to a turn of the loop that never comes.
#include "window/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

TEST(ApplicationEnd, WindowsDestroyedAfterTheLoopAreFreedWithTheApplication) {
    int freed = 0;
    {
        winlib::Application application;
        winlib::theApplication = &application;
        const winlib::HWND frame = winlib::CreateWindow({.className = winlib::WC_STATIC, .text = "frame"});
        const winlib::HWND label =
            winlib::CreateWindow({.parent = frame, .className = winlib::WC_STATIC, .text = "label"});
        ASSERT_NE(frame, 0u);
        ASSERT_NE(label, 0u);
        const QList<QWidget*> widgets = QApplication::allWidgets();
        ASSERT_EQ(widgets.size(), 2);
        for (QWidget* widget : widgets) QObject::connect(widget, &QObject::destroyed, [&freed] { ++freed; });
        winlib::PostMsg(frame, winlib::WM_QUIT);
        application.Run();
        EXPECT_TRUE(winlib::DestroyWindow(frame));
        winlib::theApplication = nullptr;
    }
    EXPECT_EQ(freed, 2);
}

}  // namespace
