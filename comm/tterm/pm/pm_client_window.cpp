/*
 * Keeps the cell view and the status bar fitted to the client area and passes commands, focus and
 * the Backspace question on. Adopt comes first, since the layout and the handler need an attached
 * window. SetContents then supplies what is laid out, and each WM_SIZE repeats the layout.
 * Messages it does not handle go on to the next handler and the default.
 */
#include "tterm/pm/pm_client_window.h"

#include <QWidget>
#include <algorithm>

#include "tterm/pm/pm_commands.h"

PMClientWindow::PMClientWindow()
    : BaseWindow(ClassName, winlib::CS_SIZEREDRAW, winlib::HWND_DESKTOP),
      handler_(this, &PMClientWindow::Handler) {
    RegisterOnce();
}

void PMClientWindow::Adopt(winlib::HWND client) {
    Attach(client);
    InstallHandler(&handler_);
}

void PMClientWindow::SetContents(QWidget* view, winlib::HWND statusBar, int barHeight) {
    view_ = view;
    statusBar_ = statusBar;
    barHeight_ = statusBar ? barHeight : 0;
    Layout();
}

void PMClientWindow::Layout() {
    QWidget* area = winlib::WindowWidget(Window());
    if (!area || !view_) return;
    const int width = area->width(), height = area->height();
    // A bar taller than the area leaves the view a height of 0: 10 - 24 would be -14.
    view_->setGeometry(0, 0, width, std::max(0, height - barHeight_));
    if (statusBar_)
        winlib::SetWindowPos(statusBar_, winlib::HWND_TOP, 0, 0, width, barHeight_,
                             winlib::SWP_SIZE | winlib::SWP_MOVE);
}

winlib::MRESULT PMClientWindow::Handler(winlib::WinEventHandler&, winlib::MessageStruct& message,
                                        char& passOn) {
    switch (message.msg) {
        case winlib::WM_SIZE:
            Layout();
            return 0;
        case winlib::WM_COMMAND:
            if (onCommand) onCommand(winlib::LowUShort(message.mp1));
            return 0;
        case winlib::WM_SETFOCUS:
            if (message.mp2 && view_) view_->setFocus();
            return 0;
        case QueryBackspaceDeleteMessage:
            return backspaceSendsDelete && backspaceSendsDelete() ? 1 : 0;
        default:
            passOn = winlib::PassOnNext | winlib::PassOnDefault;
            return 0;
    }
}
