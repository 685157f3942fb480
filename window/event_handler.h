// One window message, the handler objects that receive them, and the
// pass-on flags with which a handler declines a message.
#pragma once

#include "window/types.h"

#include <functional>

namespace winlib {

struct MessageStruct {
    HWND hwnd;
    unsigned long msg;
    MPARAM mp1;
    MPARAM mp2;
};

// A handler that does not handle a message stores PassOnNext | PassOnDefault
// into its pass-on byte: the next (older) handler of the window gets it, and
// after the last one the framework's default processing. PassOnDefault alone
// skips the older handlers.
extern const char PassOnNext;
extern const char PassOnDefault;

class WinEventHandler {
public:
    using Call = std::function<MRESULT(WinEventHandler&, MessageStruct&, char&)>;

    // Bound to one member function of a window object.
    template <class Window>
    WinEventHandler(Window* window, MRESULT (Window::*member)(WinEventHandler&, MessageStruct&, char&))
        : call_([window, member](WinEventHandler& self, MessageStruct& message, char& passOn) {
              return (window->*member)(self, message, passOn);
          }) {}
    explicit WinEventHandler(Call call) : call_(std::move(call)) {}

    // passOn starts at 0 (handled).
    MRESULT Handle(MessageStruct& message, char& passOn) {
        passOn = 0;
        return call_(*this, message, passOn);
    }

private:
    Call call_;
};

}  // namespace winlib
