#include "rexx/winsupp/list_win.h"

#include "rexx/winsupp/control_frame.h"

using namespace winlib;

std::atomic<bool> ListClient::Registered{false};

ListClient::ListClient(ListWin* frame, unsigned long id)
    : BaseWindow(ClassName, CS_SIZEREDRAW | CS_CLIPCHILDREN, frame->Window()) {
    RegisterOnce();
    HWND window = winsupp::AddClient(frame->Window(), ClassName);
    if (window == 0) return;
    Attach(window);
    control = winsupp::CreateFillingControl(window, WC_LISTBOX, LS_HORZSCROLL | LS_NOADJUSTPOS, id);
}

// The list box is a child of the client and goes with it.
ListClient::~ListClient() = default;

ListWin::ListWin(unsigned long frame_id, unsigned long listbox_id, HWND owner_window,
                 WinEventHandler* handler, const char* title, long x, long y, long cx, long cy, long icon_id,
                 long extra_frame_flags, unsigned long resource_module)
    : BaseWindow(WC_FRAME, 0, HWND_DESKTOP), ownHandler_(this, &ListWin::MessageHandler) {
    HWND frame = winsupp::CreateControlFrame(
        {frame_id, owner_window, title, x, y, cx, cy, icon_id, extra_frame_flags, resource_module});
    if (frame == 0) return;
    Attach(frame);
    client = new ListClient(this, listbox_id);
    client->InstallHandler(&ownHandler_);
    client->InstallHandler(handler);
}

ListWin::~ListWin() {
    delete client;
    client = nullptr;
}

MRESULT ListWin::MessageHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    switch (m.msg) {
        case WM_CLOSE:
            Hide();
            return 0;
        case WM_SIZE:
            winsupp::FitToClient(client->control, client->Window());
            return 0;
        default:
            passOn = PassOnNext | PassOnDefault;
            return 0;
    }
}
