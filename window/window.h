// winlib: the suite's window framework over Qt 6 Widgets. Include this one
// header; link the `winlib` target.
//
// Usage, in brief:
//
//   winlib::Application app(argc, argv);       // on the main (GUI) thread;
//   winlib::theApplication = &app;             // display or offscreen, by itself
//
//   class Clock : public winlib::BaseWindow {
//   public:
//       explicit Clock(winlib::HWND parent)
//           : BaseWindow("Clock", winlib::CS_SIZEREDRAW, parent), handler_(this, &Clock::Handler) {
//           RegisterOnce();                                  // registers "Clock" once per process
//           CreateOwnWindow({.style = winlib::WS_VISIBLE, .cx = 100, .cy = 20, .id = 7});
//           InstallHandler(&handler_);
//           winlib::StartTimer(Window(), 1, 1000);
//       }
//   private:
//       winlib::MRESULT Handler(winlib::WinEventHandler&, winlib::MessageStruct& m, char& passOn) {
//           switch (m.msg) {
//           case winlib::WM_PAINT: {
//               winlib::PresentationSpace ps(m.hwnd);         // bottom-left origin
//               ps.Fill(ps.UpdateRect(), winlib::SystemColourOf(winlib::SystemColour::DialogBackground));
//               ps.DrawText("12:00", ps.WindowRect(), winlib::DT_CENTER | winlib::DT_VCENTER);
//               return 0;
//           }
//           case winlib::WM_TIMER: winlib::InvalidateRect(m.hwnd); return 0;
//           default: passOn = winlib::PassOnNext | winlib::PassOnDefault; return 0;
//           }
//       }
//       winlib::WinEventHandler handler_;
//   };
//
//   HWND client;
//   HWND frame = winlib::CreateStdWindow({.frameStyle = winlib::WS_VISIBLE, .clientClass = "Clock",
//                                         .title = "Clock", .cx = 300, .cy = 200}, &client);
//   ...  app.Run();   // until WM_QUIT: closing a frame posts it by default
//
// Messages: SendMsg calls the window procedure at once (from another thread
// it waits for the GUI thread); PostMsg queues, is safe from any thread, and
// keeps the order of posts. WM_USER (0x1000) and up are the program's own.
// Handlers run on the GUI thread. Positions are measured from the bottom-left
// corner (types.h); PresentationSpace::Painter() and WindowWidget() are the
// ways into plain Qt. A thread that runs its own loop makes a MessageQueue
// and calls Run(); WM_QUIT posted to a window created on that thread ends it.
//
// Parts: application.h, message_queue.h, window_calls.h, base_window.h,
// event_handler.h, presentation_space.h, bitmaps.h, controls.h, container.h,
// frame.h, menu.h, accelerators.h, dialog.h, message_box.h, drag_drop.h,
// slider.h, notebook.h, font_names.h, messages.h, styles.h, types.h.
#pragma once

#include "window/accelerators.h"
#include "window/application.h"
#include "window/base_window.h"
#include "window/bitmaps.h"
#include "window/container.h"
#include "window/controls.h"
#include "window/dialog.h"
#include "window/drag_drop.h"
#include "window/event_handler.h"
#include "window/font_names.h"
#include "window/frame.h"
#include "window/menu.h"
#include "window/message_box.h"
#include "window/message_queue.h"
#include "window/messages.h"
#include "window/notebook.h"
#include "window/presentation_space.h"
#include "window/slider.h"
#include "window/styles.h"
#include "window/types.h"
#include "window/window_calls.h"
