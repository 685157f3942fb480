// The terminal window's client: the winlib window inside the frame that
// holds the cell view above the status bar, and that hands the frame's
// commands (menus, accelerators, status-bar buttons) and its close to the
// terminal. The status bar asks it whether Backspace sends DEL, and gives
// it the focus, which goes on to the cell view.
#pragma once

#include <functional>

#include "window/window.h"

class QWidget;

class PMClientWindow : public winlib::BaseWindow {
public:
    static constexpr const char* ClassName = "TermPMClient";

    PMClientWindow();
    // Takes over the client window that the frame made of this class.
    void Adopt(winlib::HWND client);
    // The widgets it lays out: the cell view fills what the bar leaves.
    void SetContents(QWidget* view, winlib::HWND statusBar, int barHeight);

    std::function<void(int command)> onCommand;
    std::function<bool()> backspaceSendsDelete;

private:
    winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn);
    void Layout();

    winlib::WinEventHandler handler_;
    QWidget* view_ = nullptr;
    winlib::HWND statusBar_ = 0;
    int barHeight_ = 0;
};
