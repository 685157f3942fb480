// The windowed terminal's transfer choices offscreen: the window's menu bar
// carries "Transfer" with "Upload..." and "Download..." (and "Line"), and the protocol
// list selects the default, takes the selection on Enter and backs out on
// Esc.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"
#include "tterm/pm/pm_commands.h"
#include "tterm/pm/pm_term.h"
#include "tterm/pm/protocol_list_dialog.h"
#include "tterm/emulation/ansibbs_term.h"
#include "offscreen_app.h"
#include "window/window.h"

namespace {

// The smallest window that can be made: it supplies the front end's name and an emulation. Nothing
// is fed to it, as only the menu bar is looked at.
class TestWindow : public PMTerm {
public:
    // The PMTerm part is built first, with one size for both window and buffer, and the emulation
    // is then attached to it.
    TestWindow(ScreenSize size, const std::string& profile)
        : PMTerm("testterm", &bar, size, size, "testterm", nullptr, "ansibbs", profile.c_str(), 1),
          emulation(*this, 0) {}
    const char* GetFrontEndName() override { return "test"; }

private:
    StatusBar* bar;
    ASNIbbsTerm emulation;
};

// The default is the middle one of three, so that Up and Down each have an entry to move to.
ProtocolOffer Downloads() {
    return ProtocolOffer{TRANSFER_DOWNLOAD,
                         {{"XModem Receive", 0},
                          {"ZModem Receive", PROTOCOL_DEFAULT | PROTOCOL_NAMES_FROM_SENDER},
                          {"YModem Receive", PROTOCOL_NAMES_FROM_SENDER}},
                         "/tmp"};
}

// Types `keys` into the list of the dialog titled `title` once it is the
// active window, and notes what it showed selected then.
void TypeIntoDialog(const QString& title, std::vector<Qt::Key> keys, QString* selectedFirst) {
    auto* timer = new QTimer;
    // Title, keys and the pointer are copied into the slot, so the string behind the pointer must
    // outlive the dialog.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* active = QApplication::activeWindow();
        // Until the dialog is active and has its list, the timer just tries again 20 ms later.
        if (active == nullptr || active->windowTitle() != title) return;
        auto* list = active->findChild<QListWidget*>();
        if (list == nullptr) return;
        // Stopped before any key is sent, because a key can close the dialog and the timer must
        // not act twice.
        timer->stop();
        timer->deleteLater();
        // Read before the keys, which may move the selection.
        if (!list->selectedItems().isEmpty()) *selectedFirst = list->selectedItems().front()->text();
        for (Qt::Key key : keys) QTest::keyClick(list, key);
    });
    timer->start(20);
}

TEST(PMTransfer, TheMenuBarOffersUploadDownloadCaptureAndTheLinesControls) {
    winlib::testing::TestApplication();
    testsupport::TempDir dir("termpm-transfer");
    // The profile lies in a temporary directory, so the user's own settings play no part.
    TestWindow window({24, 80}, (dir / "comm.ini").string());
    auto* bar = window.FrameWindow()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // The count is asserted first, since the menus are then taken by index.
    ASSERT_EQ(bar->actions().size(), 2);
    // Collects the texts of a menu in order; a separator has an empty text and appears as "".
    auto items = [](QAction* menu) {
        QStringList texts;
        for (QAction* item : menu->menu()->actions()) texts << item->text();
        return texts;
    };
    QAction* transfer = bar->actions()[0];
    EXPECT_EQ(transfer->text(), "&Transfer");
    ASSERT_NE(transfer->menu(), nullptr);
    // The text after the tab is what Qt shows in the shortcut column, and the ampersand marks the
    // mnemonic.
    EXPECT_EQ(items(transfer), (QStringList{"&Upload...\tAlt+U", "&Download...\tAlt+D", "", "&Capture to file..."}));
    QAction* line = bar->actions()[1];
    EXPECT_EQ(line->text(), "&Line");
    ASSERT_NE(line->menu(), nullptr);
    EXPECT_EQ(items(line), (QStringList{"Send &Break", "&Toggle DTR", "Toggle RT&S", "&Pulse DTR", "Show &Modem Lines",
                                        "&Line Speed and Framing...", "", "Dialing &Directory..."}));
}

TEST(PMTransfer, TheProtocolListSelectsTheDefaultAndTakesTheChoiceOrBacksOut) {
    winlib::testing::TestApplication();
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        // The index into the offer's protocols, or no value when the dialog is left without a
        // choice.
        std::optional<std::size_t> chosen;
    };
    const std::vector<Case> cases = {
        {"Enter takes the default", {Qt::Key_Return}, 1},
        {"Down, Enter the next", {Qt::Key_Down, Qt::Key_Return}, 2},
        {"Up, Enter the first", {Qt::Key_Up, Qt::Key_Return}, 0},
        {"Esc backs out", {Qt::Key_Escape}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString selectedFirst;
        // Must be set up before ChooseProtocol, which returns only after the dialog has closed.
        TypeIntoDialog("Download", c.keys, &selectedFirst);
        // The default has index 1, so Down and Enter give 2, and Up and Enter give 0.
        EXPECT_EQ(ChooseProtocol(Downloads(), "Download", 0, nullptr), c.chosen);
        // Would stay empty if the keys had never been typed, so this also shows that the dialog
        // came up.
        EXPECT_EQ(selectedFirst, "ZModem Receive");
    }
}

TEST(PMTransfer, AnEmptyListOffersNothingToChoose) {
    winlib::testing::TestApplication();
    ProtocolOffer none{TRANSFER_UPLOAD, {}, "/tmp"};
    // No keys are prepared here: the call has to return by itself and must not wait in a dialog.
    EXPECT_EQ(ChooseProtocol(none, "Upload", 0, nullptr), std::nullopt);
}

}  // namespace
