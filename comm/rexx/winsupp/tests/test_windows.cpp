// ContWin and ListWin: hidden frames whose one control fills the client as
// it is resized; a list window hides when closed and keeps its lines; the
// user's handler sees the client's messages first.
#include "rexx/winsupp/cont_win.h"
#include "rexx/winsupp/list_win.h"

#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace winlib;
using winlib::testing::RunUntil;
using winlib::testing::TestApplication;

// Records what reaches the client and lets every message on.
struct Recorder {
    std::vector<unsigned long> seen;
    WinEventHandler handler{[this](WinEventHandler&, MessageStruct& m, char& passOn) -> MRESULT {
        seen.push_back(m.msg);
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }};
};

bool Fills(HWND control, HWND client) {
    Rect inner = QueryWindowRect(control), outer = QueryWindowRect(client);
    SWP where;
    QueryWindowPos(control, &where);
    return where.x == 0 && where.y == 0 && inner.Width() == outer.Width() && inner.Height() == outer.Height();
}

class WinsuppWindows : public ::testing::Test {
protected:
    bool application_ = (TestApplication(), true);
    Recorder recorder;
};

TEST_F(WinsuppWindows, AContainerWindowIsAHiddenFrameWhoseContainerFillsTheClient) {
    ContWin window(7, 23, nullptr, &recorder.handler, "Rexx Control", 10, 20, 300, 200, 1, FCF_HIDEBUTTON, 0);
    ASSERT_NE(window.Window(), 0u);
    ASSERT_NE(window.client, nullptr);
    HWND client = window.client->Window();
    HWND container = window.client->control;
    EXPECT_EQ(FrameClient(window.Window()), client);
    EXPECT_EQ(WindowFromId(client, 23), container);
    EXPECT_EQ(WindowId(window.Window()), 7u);
    EXPECT_FALSE(IsWindowVisible(window.Window()));
    EXPECT_EQ(QueryWindowText(window.Window()), "Rexx Control");
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.back(), static_cast<unsigned long>(WM_INITDLG));
    EXPECT_TRUE(ContClient::Registered.load());

    // The container's notifications go to the client, where the handler is.
    auto* record = PointerFromParam<MiniRecord>(SendMsg(container, CM_ALLOCRECORD, 0, 1));
    RecordInsert where{sizeof(RecordInsert), CMA_END, nullptr, 1, 0, 1};
    SendMsg(container, CM_INSERTRECORD, ParamFromPointer(record), ParamFromPointer(&where));
    window.Show();
    SendMsg(client, WM_CONTROL, MakeParam(23, CN_ENTER), 0);
    EXPECT_EQ(recorder.seen.back(), static_cast<unsigned long>(WM_CONTROL));

    for (long width : {420L, 180L}) {
        ASSERT_TRUE(SetWindowPos(window.Window(), 0, 0, 0, width, 260, SWP_SIZE));
        EXPECT_TRUE(RunUntil([&] {
            return QueryWindowRect(client).Width() == width && Fills(container, client);
        })) << width;
    }
}

TEST_F(WinsuppWindows, AModalContainerWindowReturnsWhatItsHandlerDismissedItWith) {
    HWND frame = 0;
    WinEventHandler dismisser([&](WinEventHandler&, MessageStruct& m, char& passOn) -> MRESULT {
        if (m.msg == WM_INITDLG) {
            frame = FrameOf(m.hwnd);
            PostMsg(m.hwnd, WM_USER);
        } else if (m.msg == WM_USER) {
            DismissDialog(frame, 42);
            return 0;
        }
        passOn = PassOnNext | PassOnDefault;
        return 0;
    });
    ContWin window(nullptr, 23, &dismisser, 8, "Pick", 0, 0, 200, 150, 1, 0);
    EXPECT_EQ(window.result, 42u);
    EXPECT_EQ(window.Window(), frame);
}

TEST_F(WinsuppWindows, ClosingAListWindowHidesItAndItsLinesStay) {
    ListWin window(7778, 10, 0, &recorder.handler, "Output demo.rex", 0, 0, 300, 200, 1, 0, 0);
    ASSERT_NE(window.client, nullptr);
    HWND list = window.client->control;
    EXPECT_EQ(WindowFromId(window.client->Window(), 10), list);
    EXPECT_TRUE(ListClient::Registered.load());
    EXPECT_FALSE(IsWindowVisible(window.Window()));
    for (const char* line : {"first", "second"})
        SendMsg(list, LM_INSERTITEM, LIT_END, ParamFromPointer(line));

    window.Show();
    ASSERT_TRUE(RunUntil([&] { return IsWindowVisible(window.Window()); }));
    SendMsg(window.Window(), WM_CLOSE);
    EXPECT_FALSE(IsWindowVisible(window.Window()));
    EXPECT_TRUE(IsWindow(window.Window())) << "hidden, not destroyed";
    EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), WM_CLOSE), recorder.seen.end())
        << "the user's handler saw it";

    window.Show();
    ASSERT_EQ(SendMsg(list, LM_QUERYITEMCOUNT), 2);
    char text[16] = {};
    SendMsg(list, LM_QUERYITEMTEXT, MakeParam(1, sizeof text), ParamFromPointer(text));
    EXPECT_STREQ(text, "second");

    HWND client = window.client->Window();
    for (long height : {300L, 120L}) {
        ASSERT_TRUE(SetWindowPos(window.Window(), 0, 0, 0, 250, height, SWP_SIZE));
        EXPECT_TRUE(RunUntil([&] { return QueryWindowRect(client).Height() > 0 && Fills(list, client); }))
            << height;
    }
}

TEST_F(WinsuppWindows, BothControlsUseTheDesktopsFont) {
    ListWin list(7777, 10, 0, nullptr, "Trace", 0, 0, 200, 100, 1, 0, 0);
    ContWin container(1, 23, nullptr, nullptr, "Control", 0, 0, 200, 100, 1, 0, 0);
    for (HWND control : {list.client->control, container.client->control})
        EXPECT_EQ(WindowFont(control).pointSize(), QGuiApplication::font().pointSize()) << control;
}

}  // namespace
