// What the framework takes from the desktop: fonts named by presentation
// parameters, files dropped on a window, message boxes.
#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFontInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace winlib {
namespace {

using testing::TestApplication;

class Desktop : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(Desktop, PresentationFontNamesAreTheDesktopsFontAtItsSize) {
    const QFont desktop = QGuiApplication::font();
    struct Case {
        const char* name;
        bool fixed;
    };
    // The names have the form size.face, with the size left out or 0 in some cases, and one face
    // that does not exist. The flag says whether a fixed-pitch font is expected.
    const Case cases[] = {
        {"7.Courier", true},        {"8.Helv", false},  {"10.Tms Rmn", false}, {"10.System VIO", true},
        {"12.System Proportional", false}, {"Helv", false}, {"0.Courier", true},   {"9.Unknown Face", false},
    };
    for (const Case& c : cases) {
        const QFont font = FontFromPresParam(c.name);
        // The size in the name has no effect: "12.System Proportional" and "8.Helv" both come out
        // at the desktop's point size.
        EXPECT_EQ(font.pointSizeF(), desktop.pointSizeF()) << c.name;
        // QFontInfo describes the font really in use, not the one requested, so a fixed-pitch wish
        // that was not met would fail here.
        EXPECT_EQ(QFontInfo(font).fixedPitch(), c.fixed) << c.name;
        // A fixed-pitch font may come from another family than the desktop's, so the family is
        // compared for the proportional ones alone.
        if (!c.fixed) {
            EXPECT_EQ(font.family(), desktop.family()) << c.name;
        }
    }
    // A third part of the name adds a style to the face.
    EXPECT_TRUE(FontFromPresParam("9.Helv.Bold").bold());
}

// A window that accepts dragged files and records the drops.
class DropTarget : public BaseWindow {
public:
    DropTarget() : BaseWindow("TestDropTarget", 0, HWND_DESKTOP), handler_(this, &DropTarget::Handler) {
        RegisterOnce();
        CreateOwnWindow({.style = WS_VISIBLE, .cx = 100, .cy = 100});
        InstallHandler(&handler_);
    }
    bool accept = true;
    std::vector<std::string> dropped;

private:
    // Answers the two drag messages and passes the rest on.
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        // For other messages mp1 is no DragInfo, so the pointer may be dereferenced in the two
        // drag cases and nowhere else.
        auto* info = PointerFromParam<DragInfo>(m.mp1);
        switch (m.msg) {
            // The first item speaks for the whole drag here, while DM_DROP below filters item by
            // item, since a drag can mix files with other things.
            case DM_DRAGOVER:
                if (accept && !info->items.empty() && info->items[0].isFile)
                    return DragAnswer(DOR_DROP, DO_UNKNOWN);
                return DragAnswer(DOR_NEVERDROP, info->operation);
            case DM_DROP:
                for (const DragItem& item : info->items)
                    if (item.isFile) dropped.push_back(item.FullPath());
                return 0;
            default:
                passOn = PassOnNext | PassOnDefault;
                return 0;
        }
    }
    WinEventHandler handler_;
};

TEST_F(Desktop, FilesDroppedFromTheDesktopArriveAsFullPaths) {
    DropTarget target;
    QWidget* widget = WindowWidget(target.Window());
    QMimeData files;
    // The third URL is not a local file, so the drop must deliver two paths. The blank in the
    // second has to arrive unescaped.
    files.setUrls({QUrl::fromLocalFile("/tmp/in/a.zip"), QUrl::fromLocalFile("/tmp/in/b c.txt"),
                   QUrl("https://example.org/x")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    EXPECT_EQ(target.dropped, (std::vector<std::string>{"/tmp/in/a.zip", "/tmp/in/b c.txt"}));

    target.accept = false;
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Accepting again, so the refusal that follows is due to the data, which holds no file, and
    // not to the flag.
    target.accept = true;
    QApplication::sendEvent(widget, &plain);
    EXPECT_FALSE(plain.isAccepted());
}

TEST_F(Desktop, AMessageBoxAnswersWithTheButtonPressed) {
    struct Case {
        unsigned long style;
        QMessageBox::StandardButton press;
        unsigned long answer;
    };
    const Case cases[] = {
        {MB_OKCANCEL | MB_WARNING | MB_MOVEABLE, QMessageBox::Cancel, MBID_CANCEL},
        {MB_YESNO | MB_QUERY, QMessageBox::Yes, MBID_YES},
        {MB_OK | MB_ERROR, QMessageBox::Ok, MBID_OK},
    };
    for (const Case& c : cases) {
        QString title;
        // MessageBox() blocks in a modal loop of its own, so the click is queued beforehand and
        // runs inside that loop. The references it captures stay valid, because the call returns
        // only after the click.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            box->button(c.press)->click();
        });
        // The answer is the MBID_ value of the pressed button, not Qt's: pressing Cancel must give
        // MBID_CANCEL, 2.
        EXPECT_EQ(MessageBox(HWND_DESKTOP, HWND_DESKTOP, "Stupid Request Draginfo Failed!", "WARNING !", 10,
                             c.style),
                  c.answer);
        EXPECT_EQ(title, "WARNING !");
    }
}

}  // namespace
}  // namespace winlib
