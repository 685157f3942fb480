#include "rexx/winsupp/cont_win.h"

#include "rexx/winsupp/control_frame.h"

using namespace winlib;

std::atomic<bool> ContClient::Registered{false};

ContClient::ContClient(ContWin* frame, unsigned long id)
    : BaseWindow(ClassName, CS_SIZEREDRAW | CS_CLIPCHILDREN, frame->Window()),
      ownHandler_(this, &ContClient::OwnHandler) {
    RegisterOnce();
    HWND window = winsupp::AddClient(frame->Window(), ClassName);
    if (window == 0) return;
    Attach(window);
    InstallHandler(&ownHandler_);
    control = winsupp::CreateFillingControl(window, WC_CONTAINER, CCS_EXTENDSEL | CCS_MINIRECORDCORE, id);
}

// The container is a child of the client and goes with it.
ContClient::~ContClient() = default;

MRESULT ContClient::OwnHandler(WinEventHandler&, MessageStruct& m, char& passOn) {
    if (m.msg == WM_SIZE) winsupp::FitToClient(control, Window());
    passOn = PassOnNext | PassOnDefault;
    return 0;
}

ContWin::ContWin(unsigned long frame_id, unsigned long container_id, BaseWindow* owner,
                 WinEventHandler* handler, const char* title, long x, long y, long cx, long cy, long icon_id,
                 long extra_frame_flags, unsigned long resource_module)
    : BaseWindow(WC_FRAME, 0, HWND_DESKTOP) {
    Create(frame_id, container_id, owner != nullptr ? owner->Window() : 0, handler, title, x, y, cx, cy,
           icon_id, extra_frame_flags, resource_module);
}

ContWin::ContWin(BaseWindow* owner, unsigned long container_id, WinEventHandler* handler,
                 unsigned long frame_id, const char* title, long x, long y, long cx, long cy, long icon_id,
                 unsigned long resource_module)
    : BaseWindow(WC_FRAME, 0, HWND_DESKTOP) {
    Create(frame_id, container_id, owner != nullptr ? owner->Window() : 0, handler, title, x, y, cx, cy,
           icon_id, 0, resource_module);
    if (Window() != 0) result = ProcessDialog(Window());
}

ContWin::~ContWin() { delete client; }

void ContWin::Create(unsigned long frame_id, unsigned long container_id, HWND owner, WinEventHandler* handler,
                     const char* title, long x, long y, long cx, long cy, long icon_id,
                     long extra_frame_flags, unsigned long resource_module) {
    HWND frame = winsupp::CreateControlFrame(
        {frame_id, owner, title, x, y, cx, cy, icon_id, extra_frame_flags, resource_module});
    if (frame == 0) return;
    Attach(frame);
    client = new ContClient(this, container_id);
    client->InstallHandler(handler);
    SendMsg(client->Window(), WM_INITDLG, static_cast<MPARAM>(client->control), 0);
}
