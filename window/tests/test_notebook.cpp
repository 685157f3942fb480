// The notebook control: pages are the notebook's children inserted under
// tabs, one shown at a time with the keyboard on its first control, and a
// page's window going takes its tab with it.
#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace winlib {
namespace {

using testing::TestApplication;

// Makes a page as a direct child of the notebook, which BKM_INSERTPAGE requires. The optional
// entry field has the id 7, by which the test finds it, and WS_TABSTOP, so it can take the
// keyboard.
HWND Page(HWND notebook, bool withEntry) {
    HWND page =
        CreateWindow({.parent = notebook, .className = WC_STATIC, .style = WS_VISIBLE, .cx = 200, .cy = 100});
    if (withEntry)
        CreateWindow({.parent = page,
                      .className = WC_ENTRYFIELD,
                      .style = WS_VISIBLE | WS_TABSTOP,
                      .x = 10,
                      .y = 10,
                      .cx = 100,
                      .cy = 20,
                      .id = 7});
    return page;
}

TEST(Notebook, PagesAreInsertedTurnedToAndGoWithTheirWindows) {
    TestApplication();
    HWND notebook = CreateWindow({.className = WC_NOTEBOOK, .style = WS_VISIBLE, .cx = 300, .cy = 200});
    ASSERT_NE(notebook, 0u);
    HWND first = Page(notebook, false);
    HWND second = Page(notebook, true);
    HWND stranger = CreateWindow({.className = WC_STATIC, .cx = 10, .cy = 10});
    // The answer is the new page's index, counted from 0; -1 means the window was refused, as for
    // the stranger, which is no child of the notebook, and for a null handle.
    EXPECT_EQ(SendMsg(notebook, BKM_INSERTPAGE, MPARAM(first), ParamFromPointer("One")), 0);
    EXPECT_EQ(SendMsg(notebook, BKM_INSERTPAGE, MPARAM(second), ParamFromPointer("Two")), 1);
    EXPECT_EQ(SendMsg(notebook, BKM_INSERTPAGE, MPARAM(stranger), ParamFromPointer("Three")), -1);
    EXPECT_EQ(SendMsg(notebook, BKM_INSERTPAGE, MPARAM(0), ParamFromPointer("None")), -1);
    EXPECT_EQ(SendMsg(notebook, BKM_QUERYPAGECOUNT), 2);
    // Inserting the second page must not turn to it.
    EXPECT_EQ(SendMsg(notebook, BKM_QUERYTOPPAGE), 0);

    ActivateWindow(notebook);
    EXPECT_EQ(SendMsg(notebook, BKM_TURNTOPAGE, 1), 1);
    EXPECT_EQ(SendMsg(notebook, BKM_QUERYTOPPAGE), 1);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_FALSE(IsWindowVisible(first));
    // The focus change needs the event loop, so it is polled for.
    EXPECT_TRUE(testing::RunUntil([&] { return QueryFocus() == WindowFromId(second, 7); }, 2000));
    // With two pages the valid indexes are 0 and 1; others answer 0 and turn nothing.
    EXPECT_EQ(SendMsg(notebook, BKM_TURNTOPAGE, 2), 0);
    EXPECT_EQ(SendMsg(notebook, BKM_TURNTOPAGE, -1), 0);

    DestroyWindow(first);
    // The page's widget is deleted through a deferred event, and its tab goes with it, so the
    // event is delivered before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SendMsg(notebook, BKM_QUERYPAGECOUNT), 1);
    DestroyWindow(stranger);
    DestroyWindow(notebook);
    // The remaining page was destroyed along with the notebook, its parent.
    EXPECT_FALSE(IsWindow(second));
}

}  // namespace
}  // namespace winlib
