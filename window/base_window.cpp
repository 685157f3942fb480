/*
 * Routes the messages of a framework window to a C++ object and on to the handlers installed on
 * it. Attach stores the object in the window's record; BaseWindowProcedure finds it there and
 * calls Dispatch, which runs the handlers and, unless they stop it, the default processing. A
 * window whose record holds no object gets default processing only, which covers the time before
 * Attach and after the destructor has detached. The handlers are bare pointers that this class
 * does not delete, so they must stay valid while installed.
 */
#include "window/base_window.h"

#include "window/application.h"
#include "window/dialog_template.h"
#include "window/dispatcher.h"
#include "window/window_table.h"

#include <algorithm>
#include <cstdio>

namespace winlib {

const char PassOnNext = 0x01;
const char PassOnDefault = 0x02;

MRESULT BaseWindowProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->object == nullptr) return DefWindowProc(window, msg, mp1, mp2);
    MessageStruct message{window, msg, mp1, mp2};
    return record->object->Dispatch(message);
}

BaseWindow::BaseWindow(const char* className, unsigned long classStyle, HWND parent, unsigned long dataSize)
    : className_(className != nullptr ? className : ""),
      classStyle_(classStyle),
      dataSize_(dataSize),
      parent_(parent) {}

BaseWindow::BaseWindow(WinEventHandler* handler, unsigned long module, unsigned long dialogId, HWND owner,
                       HWND parent)
    : parent_(parent) {
    BuildDialog(parent, owner, BaseWindowProcedure, module, dialogId, nullptr, [&](HWND dialog) {
        Attach(dialog);
        InstallHandler(handler);
    });
}

BaseWindow::~BaseWindow() {
    if (window_ == 0) return;
    HWND window = window_;
    OnGui([&] {
        // Must come before DestroyWindow: messages sent during destruction then find no object and
        // cannot reach a half-destroyed one.
        if (WindowRecord* record = FindWindow(window)) record->object = nullptr;
    });
    DestroyWindow(window);
}

bool BaseWindow::IsRegistered() {
    return OnGui([&] { return FindClass(className_) != nullptr; });
}

bool BaseWindow::RegisterOnce() {
    if (IsRegistered()) return true;
    HAB anchor = theApplication != nullptr ? theApplication->AnchorBlock() : 0;
    if (!RegisterClass(anchor, className_.c_str(), BaseWindowProcedure, classStyle_, dataSize_)) {
        std::fprintf(stderr, "cannot register the window class \"%s\"\n", className_.c_str());
        return false;
    }
    SetRegistered();
    return true;
}

HWND BaseWindow::CreateOwnWindow(WindowSpec params) {
    if (params.className == nullptr) params.className = className_.c_str();
    if (params.parent == HWND_DESKTOP && parent_ != 0) params.parent = parent_;
    HWND window = CreateWindow(params);
    // Until this point the record has no object, so messages sent from within CreateWindow get
    // default processing and no handler sees them.
    if (window != 0) Attach(window);
    return window;
}

void BaseWindow::Attach(HWND window) {
    window_ = window;
    OnGui([&] {
        WindowRecord* record = FindWindow(window);
        if (record == nullptr) return;
        record->object = this;
        // A frame, dialog or control attached later keeps its own behaviour
        // as the default processing.
        if (record->procedure != BaseWindowProcedure) {
            // On a second Attach the procedure is already BaseWindowProcedure; the test above
            // keeps it from being saved as its own default.
            if (record->procedure != DefWindowProc) record->defaultProcedure = record->procedure;
            record->procedure = BaseWindowProcedure;
        }
    });
}

void BaseWindow::InstallHandler(WinEventHandler* handler) {
    if (handler != nullptr) handlers_.push_back(handler);
}

void BaseWindow::RemoveHandler(WinEventHandler* handler) {
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

bool BaseWindow::Show(bool activate) {
    if (!ShowWindow(window_, true)) return false;
    return !activate || ActivateWindow(window_);
}

bool BaseWindow::Hide() { return ShowWindow(window_, false); }

MRESULT BaseWindow::Dispatch(MessageStruct& message) {
    // A handler may install or remove handlers while it runs.
    std::vector<WinEventHandler*> handlers = handlers_;
    char passOn = PassOnNext | PassOnDefault;
    MRESULT result = 0;
    // passOn carries over from one handler to the next. It starts at 0x03; a handler that clears
    // PassOnNext leaves 0x02, so older handlers are skipped, DefWindowProc still runs and its
    // result replaces the handler's. Clearing both bits returns the handler's own result.
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
        result = (*handler)->Handle(message, passOn);
        if (!(passOn & PassOnNext)) break;
    }
    if (passOn & PassOnDefault) return DefWindowProc(message.hwnd, message.msg, message.mp1, message.mp2);
    return result;
}

}  // namespace winlib
