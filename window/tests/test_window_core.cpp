// The framework's core: classes, sent and posted messages, handlers and
// their pass-on flags, queues, positions, painting, timers, window data.
#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

namespace winlib {
namespace {

using testing::Drain;
using testing::RunUntil;
using testing::TestApplication;

// A window of a private class that records what reaches its handler.
class Probe : public BaseWindow {
public:
    explicit Probe(HWND parent = HWND_DESKTOP, long cx = 100, long cy = 50)
        : BaseWindow("TestProbe", CS_SIZEREDRAW, parent, 8), handler_(this, &Probe::Handler) {
        RegisterOnce();
        CreateOwnWindow({.style = WS_VISIBLE, .cx = cx, .cy = cy, .id = 42});
        InstallHandler(&handler_);
    }

    std::vector<MessageStruct> seen;
    std::vector<std::thread::id> threads;
    QColor paint = Qt::red;

private:
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        seen.push_back(m);
        threads.push_back(std::this_thread::get_id());
        switch (m.msg) {
            case WM_USER:
                return m.mp1 * 2;
            case WM_PAINT: {
                PresentationSpace ps(m.hwnd);
                EXPECT_TRUE(ps.Valid());
                ps.Fill(ps.WindowRect(), Qt::white);
                ps.Fill({0, 0, 10, 5}, paint);  // bottom-left corner
                return 0;
            }
            default:
                passOn = PassOnNext | PassOnDefault;
                return 0;
        }
    }

    WinEventHandler handler_;
};

int Count(const Probe& probe, unsigned long msg) {
    int n = 0;
    for (const MessageStruct& m : probe.seen) n += m.msg == msg;
    return n;
}

class WindowCore : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(WindowCore, SentMessageIsADirectCallWithAResult) {
    Probe probe;
    EXPECT_EQ(SendMsg(probe.Window(), WM_USER, 21), 42);
    ASSERT_FALSE(probe.seen.empty());
    EXPECT_EQ(probe.seen.back().hwnd, probe.Window());
    EXPECT_EQ(SendMsg(0x7FFFFFFF, WM_USER, 21), 0);  // no such window
}

TEST_F(WindowCore, HandlersSeeMessagesNewestFirstAndPassOnToOlderThenDefault) {
    Probe probe;
    std::vector<int> order;
    WinEventHandler passes([&](WinEventHandler&, MessageStruct&, char& passOn) -> MRESULT {
        order.push_back(2);
        passOn = PassOnNext | PassOnDefault;
        return 0;
    });
    WinEventHandler stops([&](WinEventHandler&, MessageStruct& m, char& passOn) -> MRESULT {
        order.push_back(3);
        if (m.msg == WM_USER + 1) passOn = PassOnDefault;  // skips the older ones
        return 7;
    });
    probe.InstallHandler(&passes);
    EXPECT_EQ(SendMsg(probe.Window(), WM_USER, 5), 10);  // reaches Probe's own handler
    EXPECT_EQ(order, std::vector<int>{2});

    probe.InstallHandler(&stops);
    order.clear();
    size_t before = probe.seen.size();
    EXPECT_EQ(SendMsg(probe.Window(), WM_USER, 5), 7);
    EXPECT_EQ(SendMsg(probe.Window(), WM_USER + 1), 0);  // default processing answers 0
    EXPECT_EQ(order, (std::vector<int>{3, 3}));
    EXPECT_EQ(probe.seen.size(), before);

    // Declined by all: the default keeps and answers the window text.
    probe.RemoveHandler(&stops);
    ASSERT_TRUE(SetWindowText(probe.Window(), "lamp"));
    EXPECT_EQ(QueryWindowText(probe.Window()), "lamp");
}

TEST_F(WindowCore, PostsFromAnotherThreadArriveOnTheGuiThreadInOrder) {
    Probe probe;
    constexpr int kPosts = 2000;
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(PostMsg(probe.Window(), WM_USER + 2, i));
    });
    poster.join();
    EXPECT_EQ(Count(probe, WM_USER + 2), 0);  // queued, not yet delivered
    ASSERT_TRUE(RunUntil([&] { return Count(probe, WM_USER + 2) == kPosts; }));
    int expected = 0;
    for (size_t i = 0; i < probe.seen.size(); ++i) {
        if (probe.seen[i].msg != WM_USER + 2) continue;
        EXPECT_EQ(probe.seen[i].mp1, expected++);
        EXPECT_EQ(probe.threads[i], std::this_thread::get_id());
    }
}

TEST_F(WindowCore, MessagesToADestroyedWindowAreDropped) {
    auto probe = std::make_unique<Probe>();
    HWND window = probe->Window();
    PostMsg(window, WM_USER + 3);
    probe.reset();
    EXPECT_FALSE(IsWindow(window));
    Drain();  // nothing to deliver to; must not crash
    EXPECT_EQ(SendMsg(window, WM_USER, 1), 0);
}

TEST_F(WindowCore, SendFromAnotherThreadRunsOnTheGuiThread) {
    Probe probe;
    std::atomic<MRESULT> answer{-1};
    std::thread sender([&] { answer = SendMsg(probe.Window(), WM_USER, 4); });
    ASSERT_TRUE(RunUntil([&] { return answer != -1; }));
    sender.join();
    EXPECT_EQ(answer, 8);
    EXPECT_EQ(probe.threads.back(), std::this_thread::get_id());
}

TEST_F(WindowCore, WaitingOnTheGuiThreadStillServesAThreadThatSendsToItsWindows) {
    Probe probe;
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) SendMsg(probe.Window(), WM_USER, i);
        finished = true;
    });
    WaitDispatching([&] { return finished.load(); }, 10);
    sender.join();
    EXPECT_EQ(Count(probe, WM_USER), 3);
}

TEST_F(WindowCore, QuitPostedToAWindowEndsTheLoopOfTheThreadThatMadeIt) {
    std::atomic<HWND> window{0};
    std::atomic<bool> ran{false}, ended{false};
    std::thread worker([&] {
        {
            MessageQueue queue;
            Probe probe;  // made for this thread; lives on the GUI thread
            window = probe.Window();
            queue.Run();
            ran = true;
        }
        ended = true;
    });
    ASSERT_TRUE(RunUntil([&] { return window != 0; }));
    RunUntil([] { return false; }, 20);
    EXPECT_FALSE(ran);
    PostMsg(window, WM_QUIT);
    // The worker's windows go away through the GUI thread, which keeps running.
    ASSERT_TRUE(RunUntil([&] { return ended.load(); }));
    worker.join();
}

TEST_F(WindowCore, ClosingByDefaultEndsTheApplicationLoop) {
    Probe probe;
    PostMsg(probe.Window(), WM_CLOSE);
    EXPECT_EQ(TestApplication().Run(), 0);
}

TEST_F(WindowCore, ChildrenKeepTheirDistanceFromTheBottomWhenTheParentGrows) {
    Probe parent(HWND_DESKTOP, 200, 100);
    Probe child(parent.Window(), 20, 10);
    ASSERT_TRUE(SetWindowPos(child.Window(), 0, 10, 5, 20, 10, SWP_MOVE | SWP_SIZE));
    QWidget* childWidget = WindowWidget(child.Window());
    EXPECT_EQ(childWidget->geometry(), QRect(10, 100 - 5 - 10, 20, 10));

    ASSERT_TRUE(SetWindowPos(parent.Window(), 0, 0, 0, 200, 160, SWP_SIZE));
    SWP at;
    ASSERT_TRUE(QueryWindowPos(child.Window(), &at));
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 5);
    EXPECT_EQ(at.cx, 20);
    EXPECT_EQ(at.cy, 10);

    const MessageStruct* size = nullptr;
    for (const MessageStruct& m : parent.seen)
        if (m.msg == WM_SIZE) size = &m;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LowShort(size->mp1), 200);
    EXPECT_EQ(HighShort(size->mp1), 100);
    EXPECT_EQ(HighShort(size->mp2), 160);
    EXPECT_EQ(ParentOf(child.Window()), parent.Window());
    EXPECT_EQ(WindowFromId(parent.Window(), 42), child.Window());
}

TEST_F(WindowCore, PaintingCountsFromTheBottomLeftCorner) {
    Probe probe(HWND_DESKTOP, 40, 20);
    QImage image = WindowWidget(probe.Window())->grab().toImage();
    ASSERT_EQ(image.height(), 20);
    EXPECT_EQ(image.pixelColor(0, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(9, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 19), QColor(Qt::white));
    // Outside WM_PAINT a presentation space draws nothing.
    PresentationSpace outside(probe.Window());
    EXPECT_FALSE(outside.Valid());
}

TEST_F(WindowCore, TimersTickUntilStopped) {
    Probe probe;
    ASSERT_TRUE(StartTimer(probe.Window(), 9, 5));
    ASSERT_TRUE(RunUntil([&] { return Count(probe, WM_TIMER) >= 3; }));
    EXPECT_EQ(probe.seen.back().mp1, 9);
    ASSERT_TRUE(StopTimer(probe.Window(), 9));
    int ticks = Count(probe, WM_TIMER);
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(Count(probe, WM_TIMER), ticks);
    EXPECT_FALSE(StopTimer(probe.Window(), 9));
}

TEST_F(WindowCore, WindowDataIsBoundsChecked) {
    Probe probe;  // 8 bytes
    EXPECT_TRUE(SetWindowUShort(probe.Window(), 6, 0xBEEF));
    EXPECT_EQ(QueryWindowUShort(probe.Window(), 6), 0xBEEF);
    EXPECT_FALSE(SetWindowUShort(probe.Window(), 7, 1));
    EXPECT_EQ(QueryWindowUShort(probe.Window(), 7), 0);
    int cell = 0;
    EXPECT_TRUE(SetWindowPtr(probe.Window(), 0, &cell));
    EXPECT_EQ(QueryWindowPtr(probe.Window(), 0), &cell);
    EXPECT_FALSE(SetWindowPtr(probe.Window(), 4, &cell));
}

TEST_F(WindowCore, UnknownClassesAndRefusedCreationsMakeNoWindow) {
    EXPECT_EQ(CreateWindow({.className = "NoSuchClass"}), 0u);
    EXPECT_EQ(CreateWindow({}), 0u);
    ASSERT_TRUE(RegisterClass(
        1, "TestRefuses",
        [](HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
            return msg == WM_CREATE ? 1 : DefWindowProc(window, msg, mp1, mp2);
        },
        0, 0));
    EXPECT_EQ(CreateWindow({.className = "TestRefuses"}), 0u);
    EXPECT_FALSE(RegisterClass(1, "", DefWindowProc, 0, 0));
}

TEST_F(WindowCore, DestroyingAParentTakesItsChildren) {
    auto parent = std::make_unique<Probe>();
    HWND child = CreateWindow({.parent = parent->Window(), .className = WC_BUTTON, .text = "OK"});
    ASSERT_NE(child, 0u);
    parent.reset();
    EXPECT_FALSE(IsWindow(child));
}

}  // namespace
}  // namespace winlib

namespace winlib {
namespace {

// A window object over a window made elsewhere (a frame, a frame's client).
class Attached : public BaseWindow {
public:
    Attached(const char* className, HWND window)
        : BaseWindow(className, 0, HWND_DESKTOP), handler_(this, &Attached::Handler) {
        Attach(window);
        InstallHandler(&handler_);
    }
    std::vector<unsigned long> seen;
    bool keepOpen = false;

private:
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        seen.push_back(m.msg);
        if (m.msg == WM_CLOSE && keepOpen) return 0;
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }
    WinEventHandler handler_;
};

TEST_F(WindowCore, AFrameAndItsClientAreWindowObjectsOfTheirOwn) {
    { Probe registers; }
    HWND frameWindow = CreateStdWindow({.title = "List", .cx = 300, .cy = 200}, nullptr);
    ASSERT_NE(frameWindow, 0u);
    Attached frame(WC_FRAME, frameWindow);
    HWND clientWindow = AddFrameClient(frameWindow, "TestProbe", 0);
    ASSERT_NE(clientWindow, 0u);
    EXPECT_EQ(AddFrameClient(frameWindow, "TestProbe", 0), 0u);  // one client
    Attached client("TestProbe", clientWindow);
    client.keepOpen = true;
    EXPECT_EQ(FrameClient(frameWindow), clientWindow);

    // The frame's own behaviour stays its default: its close reaches the client.
    SendMsg(frameWindow, WM_CLOSE);
    ASSERT_FALSE(frame.seen.empty());
    ASSERT_FALSE(client.seen.empty());
    EXPECT_EQ(frame.seen.back(), WM_CLOSE);
    EXPECT_EQ(client.seen.back(), WM_CLOSE);
    ASSERT_TRUE(SetWindowText(frameWindow, "Output"));
    EXPECT_EQ(WindowWidget(frameWindow)->windowTitle(), "Output");

    // The client fills the frame as it is resized.
    ShowWindow(frameWindow, true);
    ASSERT_TRUE(SetWindowPos(frameWindow, 0, 0, 0, 400, 250, SWP_SIZE));
    ASSERT_TRUE(RunUntil([&] { return QueryWindowRect(clientWindow).Width() == 400; }));
    EXPECT_EQ(QueryWindowRect(clientWindow).Height(), 250);
}

}  // namespace
}  // namespace winlib
