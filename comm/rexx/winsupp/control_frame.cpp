#include "rexx/winsupp/control_frame.h"

namespace winsupp {

using namespace winlib;

HWND CreateControlFrame(const ControlFrame& frame) {
    return CreateStdWindow({.owner = frame.owner,
                            .frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_ICON |
                                          static_cast<unsigned long>(frame.extraFrameFlags),
                            .title = frame.title != nullptr ? frame.title : "",
                            .module = frame.resourceModule,
                            .resourceId = static_cast<unsigned long>(frame.iconId),
                            .frameId = frame.frameId,
                            .x = frame.x,
                            .y = frame.y,
                            .cx = frame.cx,
                            .cy = frame.cy},
                           nullptr);
}

HWND AddClient(HWND frame, const char* className) {
    if (frame == 0) return 0;
    return AddFrameClient(frame, className, 0);
}

HWND CreateFillingControl(HWND client, const char* className, unsigned long style, unsigned long id) {
    if (client == 0) return 0;
    Rect area = QueryWindowRect(client);
    HWND control = CreateWindow({.parent = client,
                                 .className = className,
                                 .style = style | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                                 .cx = area.Width(),
                                 .cy = area.Height(),
                                 .owner = client,
                                 .id = id});
    if (control != 0) SetPresParamFont(control, "8.Helv");
    return control;
}

void FitToClient(HWND control, HWND client) {
    if (control == 0 || client == 0) return;
    Rect area = QueryWindowRect(client);
    SetWindowPos(control, 0, 0, 0, area.Width(), area.Height(), SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

}  // namespace winsupp
