// BaseWindow: the base of every framework window. It owns one window of a
// class registered by name (or a dialog from a module's template), carries
// the handlers installed on it and destroys the window with itself.
//
// A window of the program's own class is made, in the derived class's
// constructor, as: construct BaseWindow with the class name; RegisterOnce()
// (registers with BaseWindowProcedure unless IsRegistered(), and ends the
// program with exit code 1 when registration fails); CreateOwnWindow(...),
// which creates and attaches; InstallHandler(&handler).
#pragma once

#include "window/event_handler.h"
#include "window/window_calls.h"

#include <string>
#include <vector>

namespace winlib {

// The framework's window procedure for BaseWindow classes: hands each
// message to the attached object's handlers, newest first.
MRESULT BaseWindowProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2);

class BaseWindow {
public:
    // A window of a private class.
    BaseWindow(const char* className, unsigned long classStyle, HWND parent, unsigned long dataSize = 0);
    // A dialog window from template `dialogId` of `module`'s resources, not
    // shown; `handler` is installed before WM_INITDLG. Window() is 0 when
    // the template is missing or damaged.
    BaseWindow(WinEventHandler* handler, unsigned long module, unsigned long dialogId, HWND owner,
               HWND parent = HWND_DESKTOP);
    // Detaches and destroys the window; its WM_DESTROY gets the default
    // processing, since the derived parts are gone by then.
    virtual ~BaseWindow();
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    // Whether the class is registered yet; the default asks the framework.
    virtual bool IsRegistered();
    virtual void SetRegistered() {}

    HWND Window() const { return window_; }
    HWND Parent() const { return parent_; }
    const std::string& ClassName() const { return className_; }

    // Binds a window to this object: its messages go to the handlers.
    void Attach(HWND window);
    // The newest handler sees a message first.
    void InstallHandler(WinEventHandler* handler);
    void RemoveHandler(WinEventHandler* handler);

    bool Show(bool activate = true);
    bool Hide();

    // What BaseWindowProcedure calls.
    MRESULT Dispatch(MessageStruct& message);

protected:
    // Registers the class on first use; false (with the reason on standard
    // error) when it cannot be, and then CreateOwnWindow() makes no window.
    bool RegisterOnce();
    // Creates this object's window of its class with `params` (className and
    // parent are filled in when empty) and attaches it.
    HWND CreateOwnWindow(WindowSpec params);

private:
    std::string className_;
    unsigned long classStyle_ = 0;
    unsigned long dataSize_ = 0;
    HWND parent_ = 0;
    HWND window_ = 0;
    std::vector<WinEventHandler*> handlers_;
};

}  // namespace winlib
