// A dialog of the terminal window made from one of the program's dialog
// templates and run modally, centred over the window it belongs to. Its
// messages go to the owner's onMessage, set once the owner is made; those
// that come before, and those the owner passes on, get the default
// processing (a command or a close dismisses it).
#pragma once

#include <functional>

#include "window/window.h"

class QWidget;

class TemplateDialog {
public:
    TemplateDialog(unsigned long templateId, winlib::HWND owner, QWidget* over);

    std::function<winlib::MRESULT(winlib::MessageStruct& message, char& passOn)> onMessage;

    // False when the template is missing or damaged.
    bool Made() const { return window_.Window() != 0; }
    winlib::HWND Window() const { return window_.Window(); }
    winlib::HWND Control(unsigned long id) const { return winlib::WindowFromId(Window(), id); }
    // Shows it until it is dismissed: the result.
    unsigned long Run() { return winlib::ProcessDialog(Window()); }
    void Dismiss(unsigned long result) { winlib::DismissDialog(Window(), result); }

private:
    winlib::WinEventHandler handler_;
    winlib::BaseWindow window_;
};
