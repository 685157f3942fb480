// ContWin: a frame window whose client holds one container control that
// fills it (the REXX control window is one). ContClient is that client; its
// user reaches the container through `control` and gets the container's
// notifications through the handler given to ContWin.
#pragma once

#include "window/window.h"

#include <atomic>

class ContWin;

class ContClient : public winlib::BaseWindow {
public:
    static constexpr const char* ClassName = "ContainerClient";
    static std::atomic<bool> Registered;

    // The client of `frame`, with a container of id `id` filling it.
    ContClient(ContWin* frame, unsigned long id);
    ~ContClient() override;

    bool IsRegistered() override { return Registered.load(); }
    void SetRegistered() override { Registered.store(true); }

    winlib::HWND control = 0;

private:
    winlib::MRESULT OwnHandler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn);
    winlib::WinEventHandler ownHandler_;
};

class ContWin : public winlib::BaseWindow {
public:
    // A hidden frame (title bar, system menu, sizing border and icon
    // `icon_id` of `resource_module`, plus `extra_frame_flags`) owned by
    // `owner`'s window, with a container of id `container_id`; `handler`
    // gets the client's messages, WM_INITDLG first.
    ContWin(unsigned long frame_id, unsigned long container_id, winlib::BaseWindow* owner,
            winlib::WinEventHandler* handler, const char* title, long x, long y, long cx, long cy,
            long icon_id, long extra_frame_flags, unsigned long resource_module);
    // The same window, modal: shown at once, it returns when the handler
    // calls winlib::DismissDialog(frame, result); `result` keeps that.
    ContWin(winlib::BaseWindow* owner, unsigned long container_id, winlib::WinEventHandler* handler,
            unsigned long frame_id, const char* title, long x, long y, long cx, long cy, long icon_id,
            unsigned long resource_module);
    ~ContWin() override;

    ContClient* client = nullptr;
    unsigned long result = 0;

private:
    void Create(unsigned long frame_id, unsigned long container_id, winlib::HWND owner,
                winlib::WinEventHandler* handler, const char* title, long x, long y, long cx, long cy,
                long icon_id, long extra_frame_flags, unsigned long resource_module);
};
