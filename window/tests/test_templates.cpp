// Dialogs, menus and accelerators built from the test program's templates.
#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace winlib {
namespace {

using testing::Drain;
using testing::RunUntil;
using testing::TestApplication;

class Templates : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

// What the dialog procedure observed, kept outside it for the test to check after LoadDialog() has
// returned.
struct DialogRun {
    std::vector<unsigned long> seen;
    void* createParams = nullptr;
    HWND focus = 0;
};
// The procedure is a plain function without room for a test object, so it reaches its run through
// this pointer. It must be set before LoadDialog(), which already calls the procedure.
DialogRun* currentRun = nullptr;

MRESULT SettingsProcedure(HWND dialog, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    currentRun->seen.push_back(msg);
    // Sent while the dialog is being loaded, when its controls exist. mp1 holds the control to get
    // the focus and mp2 the pointer given to LoadDialog().
    if (msg == WM_INITDLG) {
        currentRun->createParams = PointerFromParam<void>(mp2);
        currentRun->focus = static_cast<HWND>(mp1);
        SetWindowText(WindowFromId(dialog, 102), "Ada");
        SendMsg(WindowFromId(dialog, 103), LM_INSERTITEM, LIT_END, ParamFromPointer("first"));
        // Posted, not sent: the click waits in the queue until ProcessDialog() runs its loop. Sent
        // at once, it would dismiss the dialog before the test had looked at it.
        PostMsg(WindowFromId(dialog, 1), BM_CLICK);
        return 0;
    }
    // Default processing handles everything else, including the command by which the OK button
    // ends the dialog.
    return DefDialogProc(dialog, msg, mp1, mp2);
}

TEST_F(Templates, ADialogIsBuiltFromItsTemplateAndDismissedByItsDefaultButton) {
    DialogRun run;
    currentRun = &run;
    int cookie = 0;
    HWND dialog = LoadDialog(HWND_DESKTOP, 0, SettingsProcedure, 0, 10, &cookie);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(run.createParams, &cookie);
    EXPECT_EQ(QueryWindowText(WindowFromId(dialog, 102)), "Ada");
    EXPECT_EQ(run.focus, WindowFromId(dialog, 102));  // the label takes no focus

    auto* label = qobject_cast<QLabel*>(WindowWidget(WindowFromId(dialog, 101)));
    auto* field = qobject_cast<QLineEdit*>(WindowWidget(WindowFromId(dialog, 102)));
    auto* list = qobject_cast<QListWidget*>(WindowWidget(WindowFromId(dialog, 103)));
    auto* ok = qobject_cast<QPushButton*>(WindowWidget(WindowFromId(dialog, 1)));
    // The casts check which Qt widget stands behind each control; a null one ends the test before
    // it is used below.
    ASSERT_TRUE(label && field && list && ok);
    EXPECT_EQ(label->text(), "&Name");
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(field->font().fixedPitch());  // its own "8.Courier"
    EXPECT_TRUE(ok->isDefault());

    // Dialog units from the bottom-left: OK sits below the entry field and
    // the dialog is wider than tall, as in the template.
    SWP okAt, fieldAt, dialogAt;
    ASSERT_TRUE(QueryWindowPos(WindowFromId(dialog, 1), &okAt));
    ASSERT_TRUE(QueryWindowPos(WindowFromId(dialog, 102), &fieldAt));
    ASSERT_TRUE(QueryWindowPos(dialog, &dialogAt));
    EXPECT_LT(okAt.y, fieldAt.y);
    EXPECT_GT(okAt.y, 0);
    EXPECT_GT(dialogAt.cx, dialogAt.cy);
    // In the template the field lies ten times as far right as the button. Converting to pixels
    // rounds, and an error of half a pixel in okAt.x grows to 5 here, hence the tolerance.
    EXPECT_NEAR(fieldAt.x, okAt.x * 10, 10);

    // Runs the modal loop, which delivers the click posted from WM_INITDLG and returns the id the
    // dialog was dismissed with.
    EXPECT_EQ(ProcessDialog(dialog), DID_OK);
    // Dismissing hides the dialog but keeps the window, so it still has to be destroyed.
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_TRUE(DestroyWindow(dialog));
}

MRESULT CancelProcedure(HWND dialog, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        // Once the modal loop has shown and activated the dialog.
        auto* press = new QTimer(WindowWidget(dialog));
        // The dialog is not active yet at WM_INITDLG, so a repeating timer tries until it is. As a
        // child of the dialog's widget, the timer ends with it.
        QObject::connect(press, &QTimer::timeout, press, [dialog] {
            if (QApplication::activeWindow() == WindowWidget(dialog))
                QTest::keyClick(WindowWidget(dialog), Qt::Key_Escape);
        });
        press->start(5);
    }
    return DefDialogProc(dialog, msg, mp1, mp2);
}

TEST_F(Templates, EscapeCancelsAModalDialog) {
    EXPECT_EQ(DialogBox(HWND_DESKTOP, 0, CancelProcedure, 0, 10, nullptr), DID_CANCEL);
}

TEST_F(Templates, MissingOrBrokenTemplatesMakeNoDialog) {
    // LoadDialog() reports failure with 0, the null window. DialogBox() returns the dismissing id
    // instead, so its failure is 0xFFFF, apart from DID_OK and DID_CANCEL.
    EXPECT_EQ(LoadDialog(HWND_DESKTOP, 0, DefDialogProc, 0, 99, nullptr), 0u);
    EXPECT_EQ(LoadDialog(HWND_DESKTOP, 0, DefDialogProc, 0, 11, nullptr), 0u);
    EXPECT_EQ(DialogBox(HWND_DESKTOP, 0, DefDialogProc, 0, 11, nullptr), 0xFFFFu);
    EXPECT_EQ(LoadMenu(HWND_DESKTOP, 0, 99), 0u);
    EXPECT_EQ(LoadAccelTable(0, 99), 0u);
}

// A window that records the commands and menu ends it receives.
class Target : public BaseWindow {
public:
    // Registers the class "TestTarget" and makes a window of it. The registration outlasts the
    // object, which the frame test relies on.
    Target() : BaseWindow("TestTarget", 0, HWND_DESKTOP), handler_(this, &Target::Handler) {
        RegisterOnce();
        CreateOwnWindow({.style = WS_VISIBLE, .cx = 200, .cy = 100});
        InstallHandler(&handler_);
    }
    // Takes over a window made elsewhere (a frame's client).
    explicit Target(HWND existing)
        : BaseWindow("TestTarget", 0, HWND_DESKTOP), handler_(this, &Target::Handler) {
        // The window already exists, so nothing is registered or created here; the object attaches
        // to it and then adds its handler.
        Attach(existing);
        InstallHandler(&handler_);
    }
    // Copies of the messages, so they can be examined after the handler has returned.
    std::vector<MessageStruct> seen;

private:
    // Records without consuming: the message goes on in either case, so the window behaves as it
    // would without the recorder.
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        if (m.msg == WM_COMMAND || m.msg == WM_MENUEND) seen.push_back(m);
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }
    WinEventHandler handler_;
};

// Searches depth first, entering a submenu right after its own entry. The text has to match
// exactly, including the & of the mnemonic; null means no such item.
QAction* ActionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
        if (action->menu() != nullptr)
            if (QAction* found = ActionNamed(action->menu(), text)) return found;
    }
    return nullptr;
}

TEST_F(Templates, APopupMenuPostsItsCommandsAndKeepsCheckMarks) {
    Target owner;
    HWND menu = LoadMenu(owner.Window(), 0, 1);
    ASSERT_NE(menu, 0u);
    auto* popup = qobject_cast<QMenu*>(WindowWidget(menu));
    ASSERT_NE(popup, nullptr);
    QStringList top;
    // Separators have no text and are noted as "-", so their place is compared too.
    for (QAction* action : popup->actions()) top << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(top, (QStringList{"&Save Settings", "-", "&Setup", "&File", "Exit \tALT+X"}));
    EXPECT_FALSE(ActionNamed(popup, "&File")->isEnabled());

    EXPECT_FALSE(IsMenuItemChecked(menu, 106));
    // Items are addressed by id alone, however deep they are nested; an unknown id such as 999
    // below answers false.
    ASSERT_TRUE(SetMenuItemChecked(menu, 106, true));  // inside the submenu
    EXPECT_TRUE(IsMenuItemChecked(menu, 106));
    EXPECT_TRUE(ActionNamed(popup, "&BS -> DEL")->isChecked());
    EXPECT_FALSE(SetMenuItemChecked(menu, 999, true));

    ASSERT_TRUE(PopupMenu(owner.Window(), owner.Window(), menu, 10, 10, 0, PU_HCONSTRAIN | PU_VCONSTRAIN));
    ASSERT_TRUE(RunUntil([&] { return popup->isVisible(); }));
    // Triggering the action replaces a mouse click, and hiding the popup then brings the end of
    // the menu. Both messages reach the owner through the queue, hence the wait for two.
    ActionNamed(popup, "&BS -> DEL")->trigger();
    popup->hide();
    ASSERT_TRUE(RunUntil([&] { return owner.seen.size() >= 2; }));
    bool command = false, ended = false;
    // The order of the two messages is left open, so the loop looks for each by its number.
    for (const MessageStruct& m : owner.seen) {
        if (m.msg == WM_COMMAND) {
            command = true;
            EXPECT_EQ(LowUShort(m.mp1), 106);
            EXPECT_EQ(LowUShort(m.mp2), CMDSRC_MENU);
        }
        ended |= m.msg == WM_MENUEND;
    }
    EXPECT_TRUE(command);
    EXPECT_TRUE(ended);
}

TEST_F(Templates, AFrameGetsItsMenuBarAndAcceleratorsFromTheModule) {
    { Target registers; }
    // The short-lived Target above has registered "TestTarget", which CreateStdWindow() needs as
    // the class of the client window.
    HWND client = 0;
    // The resource id 1 selects the menu, the accelerator table and the icon together, for those
    // flags that ask for them.
    HWND frame = CreateStdWindow({.frameStyle = WS_VISIBLE,
                                  .frameFlags = FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE | FCF_ICON,
                                  .clientClass = "TestTarget",
                                  .title = "Frame title",
                                  .resourceId = 1,
                                  .cx = 300,
                                  .cy = 200},
                                 &client);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(FrameClient(frame), client);
    EXPECT_EQ(FrameOf(client), frame);
    // Attached after creation, so it records what reaches the client from here on.
    Target recorder(client);
    QWidget* window = WindowWidget(frame);
    EXPECT_EQ(window->windowTitle(), "Frame title");
    ASSERT_TRUE(SetTaskListTitle(frame, "pmvtterm"));
    EXPECT_EQ(window->windowTitle(), "pmvtterm");
    EXPECT_NE(window->findChild<QMenuBar*>(), nullptr);
    EXPECT_FALSE(window->windowIcon().isNull());

    window->activateWindow();
    // Waits for activation, which comes through the event loop, before the keys are sent.
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == window; }));
    QWidget* clientWidget = WindowWidget(client);
    // Alt+X gives command 101 with and without Shift, and F2 gives 102, so three commands are
    // expected from four keys.
    QTest::keyClick(clientWidget, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(clientWidget, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(clientWidget, Qt::Key_F2);
    QTest::keyClick(clientWidget, Qt::Key_F3);  // no accelerator
    ASSERT_TRUE(RunUntil([&] { return recorder.seen.size() >= 3; }));
    // The wait above ends at the third message. Draining gives a wrong fourth one, from F3, the
    // chance to arrive and fail the comparison.
    Drain();
    std::vector<int> commands;
    for (const MessageStruct& m : recorder.seen) {
        // The low half of mp2 names the source, which tells these commands from those chosen in a
        // menu (CMDSRC_MENU).
        EXPECT_EQ(LowUShort(m.mp2), CMDSRC_ACCELERATOR);
        commands.push_back(LowUShort(m.mp1));
    }
    EXPECT_EQ(commands, (std::vector<int>{101, 101, 102}));
    DestroyWindow(frame);
}

}  // namespace
}  // namespace winlib
