/*
 * Builds frame windows and routes their default messages. CreateStdWindow makes the window hidden,
 * adds the parts its flags ask for, then the client, and shows it last. MakeFrame gives the widget
 * the layout that AddFrameParts and AddFrameClient put the menu bar and client into. The client is
 * found again by its id, FID_CLIENT, so no separate handle to it is kept. FrameDefault uses that
 * lookup to hand close and command messages to the client.
 */
#include "window/frame.h"

#include "window/class_widget.h"
#include "window/controls.h"
#include "window/dispatcher.h"
#include "window/frame_parts.h"
#include "window/window_calls.h"
#include "window/window_table.h"

#include <QVBoxLayout>

namespace winlib {
namespace {

// With a client, its answer becomes the frame's answer. Without one, WM_CLOSE and WM_COMMAND get
// the plain default like other messages.
MRESULT FrameDefault(HWND frame, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    HWND client = WindowFromId(frame, FID_CLIENT);
    switch (msg) {
        case WM_CLOSE:
        case WM_COMMAND:
            if (client != 0) return SendMsg(client, msg, mp1, mp2);
            break;
        case WM_SETWINDOWPARAMS: {
            // PlainDefault runs first, so the title is taken from the record's text after the
            // message has been applied.
            MRESULT result = PlainDefault(frame, msg, mp1, mp2);
            if (QWidget* widget = WidgetOf(frame))
                widget->setWindowTitle(QString::fromStdString(FindWindow(frame)->text));
            return result;
        }
        default:
            break;
    }
    return PlainDefault(frame, msg, mp1, mp2);
}

QWidget* MakeFrame(WindowRecord& record, QWidget* parent) {
    auto* frame = new ClassWidget(record.handle, parent);
    frame->setFocusPolicy(Qt::NoFocus);
    // Zero margins and spacing let the client fill the frame up to its edges.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame->setWindowTitle(QString::fromStdString(record.text));
    return frame;
}

}  // namespace

void RegisterFrameClass() {
    AddClass({.name = WC_FRAME,
              .procedure = DefWindowProc,
              .makeWidget = MakeFrame,
              .defaultProcedure = FrameDefault});
}

HWND CreateStdWindow(const FrameSpec& params, HWND* client) {
    if (client != nullptr) *client = 0;
    // WS_VISIBLE is held back until the end, so the frame is not shown half built.
    HWND frame = CreateWindow({.parent = params.parent,
                               .className = WC_FRAME,
                               .text = params.title,
                               .style = params.frameStyle & ~WS_VISIBLE,
                               .x = params.x,
                               .y = params.y,
                               .cx = params.cx,
                               .cy = params.cy,
                               .owner = params.owner,
                               .id = params.frameId});
    if (frame == 0) return 0;
    // Failure here or in the client destroys the whole frame; the caller's client handle is still
    // 0 from the first line.
    if (!AddFrameParts(frame, params)) {
        DestroyWindow(frame);
        return 0;
    }
    if (params.clientClass != nullptr) {
        HWND made = AddFrameClient(frame, params.clientClass, params.clientStyle);
        if (made == 0) {
            DestroyWindow(frame);
            return 0;
        }
        if (client != nullptr) *client = made;
    }
    if (params.frameStyle & WS_VISIBLE) ShowWindow(frame, true);
    return frame;
}

HWND AddFrameClient(HWND frame, const char* className, unsigned long style) {
    if (FrameClient(frame) != 0) return 0;
    // The id is what makes FrameClient and FrameDefault find this window.
    HWND client = CreateWindow({.parent = frame,
                                .className = className,
                                .style = style | WS_VISIBLE,
                                .owner = frame,
                                .id = FID_CLIENT});
    if (client == 0) return 0;
    OnGui([&] {
        WindowRecord* record = FindWindow(client);
        record->placed = false;  // the frame's layout sizes it
        if (QLayout* layout = WidgetOf(frame)->layout()) layout->addWidget(record->widget);
    });
    return client;
}

HWND FrameClient(HWND frame) { return WindowFromId(frame, FID_CLIENT); }

bool SetTaskListTitle(HWND frame, const char* title) { return SetWindowText(frame, title); }

HWND FrameOf(HWND window) {
    return OnGui([&]() -> HWND {
        // The climb starts at the window itself, so a frame returns its own handle; it ends with 0
        // when a parent has no record.
        for (WindowRecord* record = FindWindow(window); record != nullptr;
             record = FindWindow(record->parent))
            if (record->windowClass != nullptr && record->windowClass->name == WC_FRAME)
                return record->handle;
        return 0;
    });
}

}  // namespace winlib
