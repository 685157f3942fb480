// ListWin: a frame window whose client holds one list box that fills it
// (a REXX session's output and trace windows). Closing it hides it; its
// lines stay for the next time it is shown. ListClient is that client; its
// user appends lines through `control` (LM_INSERTITEM at LIT_END).
#pragma once

#include "window/window.h"

#include <atomic>

class ListWin;

class ListClient : public winlib::BaseWindow {
public:
    static constexpr const char* ClassName = "ListClient";
    static std::atomic<bool> Registered;

    // The client of `frame`, with a list box of id `id` filling it.
    ListClient(ListWin* frame, unsigned long id);
    ~ListClient() override;

    bool IsRegistered() override { return Registered.load(); }
    void SetRegistered() override { Registered.store(true); }

    winlib::HWND control = 0;
};

class ListWin : public winlib::BaseWindow {
public:
    // A hidden frame (title bar, system menu, sizing border and icon
    // `icon_id` of `resource_module`, plus `extra_frame_flags`) owned by
    // `owner_window`, with a list box of id `listbox_id`; `handler` sees the
    // client's messages before the window's own handling.
    ListWin(unsigned long frame_id, unsigned long listbox_id, winlib::HWND owner_window,
            winlib::WinEventHandler* handler, const char* title, long x, long y, long cx, long cy,
            long icon_id, long extra_frame_flags, unsigned long resource_module);
    ~ListWin() override;

    // Close hides the frame; a size keeps the list box filling the client.
    winlib::MRESULT MessageHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);

    ListClient* client = nullptr;

private:
    winlib::WinEventHandler ownHandler_;
};
