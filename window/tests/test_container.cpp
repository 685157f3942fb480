// Containers: records with columns, emphasis, views and the owner's
// notifications (enter, context menu, drops).
#include "offscreen_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <cstddef>
#include <vector>

namespace winlib {
namespace {

using testing::RunUntil;
using testing::TestApplication;

// A script's record: the mini record, then the fields the columns show.
struct ScriptRecord {
    // Has to stay the first member. The container hands out and takes MiniRecord pointers, and
    // Add() treats the address of the allocated record as that of the whole ScriptRecord.
    MiniRecord core;
    // The record stores pointers, not text, so the buffers must outlive its use by the container.
    // The fixture keeps them as its own members.
    char* file;
    char* state;
    HPOINTER icon;
};

// The container's owner: records the notifications and accepts file drops
// on the background.
class Owner : public BaseWindow {
public:
    // The order matters: the class is registered before a window of it is created, and that window
    // has to exist before it can be the container's parent and owner. The handler is installed
    // before the container is made, so it is in place for the container's first notification.
    Owner() : BaseWindow("TestContainerOwner", 0, HWND_DESKTOP), handler_(this, &Owner::Handler) {
        RegisterOnce();
        CreateOwnWindow({.style = WS_VISIBLE, .cx = 400, .cy = 300});
        InstallHandler(&handler_);
        container = CreateWindow({.parent = Window(),
                                  .className = WC_CONTAINER,
                                  .style = WS_VISIBLE | CCS_EXTENDSEL | CCS_MINIRECORDCORE | CCS_READONLY,
                                  .cx = 400,
                                  .cy = 300,
                                  .owner = Window(),
                                  .id = 23});
    }
    HWND container = 0;
    // Notification codes in order of arrival, including those the handler does nothing else with,
    // so back() is the latest one.
    std::vector<unsigned short> codes;
    MiniRecord* entered = nullptr;
    std::vector<std::string> dropped;

private:
    // Answers the container's WM_CONTROL notifications itself and passes all other messages on to
    // the next handler and the default processing, which the window still needs.
    MRESULT Handler(WinEventHandler&, MessageStruct& m, char& passOn) {
        if (m.msg != WM_CONTROL) {
            passOn = PassOnNext | PassOnDefault;
            return 0;
        }
        codes.push_back(HighUShort(m.mp1));
        switch (HighUShort(m.mp1)) {
            case CN_ENTER:
                entered = PointerFromParam<NotifyRecordEnter>(m.mp2)->pRecord;
                return 0;
            // The answer decides whether Qt's drag event is accepted. A null pRecord means the
            // pointer is over the background; a drag over a record, or one whose first item is not
            // a file, gets DOR_NEVERDROP.
            case CN_DRAGOVER: {
                auto* over = PointerFromParam<ContainerDragInfo>(m.mp2);
                bool files = !over->pDragInfo->items.empty() && over->pDragInfo->items[0].isFile;
                return over->pRecord == nullptr && files ? DragAnswer(DOR_DROP, DO_COPY)
                                                         : DragAnswer(DOR_NEVERDROP, DO_DEFAULT);
            }
            // Takes the full path of each dragged item without looking at pRecord again, since the
            // place was judged while dragging.
            case CN_DROP:
                for (const DragItem& item : PointerFromParam<ContainerDragInfo>(m.mp2)->pDragInfo->items)
                    dropped.push_back(item.FullPath());
                return 0;
            default:
                return 0;
        }
    }
    WinEventHandler handler_;
};

class Container : public ::testing::Test {
protected:
    void SetUp() override {
        // Three columns: Icon, File, State.
        auto* fields = PointerFromParam<FieldInfo>(SendMsg(owner.container, CM_ALLOCDETAILFIELDINFO, 3));
        ASSERT_NE(fields, nullptr);
        const char* titles[] = {"Icon", "File", "State"};
        const unsigned long kinds[] = {CFA_BITMAPORICON, CFA_STRING, CFA_STRING};
        // The offset tells the container where in a record the column's value lies, and the kind
        // how to read it: a char* for CFA_STRING, an HPOINTER for CFA_BITMAPORICON. The entries of
        // the three arrays belong together by index.
        const unsigned long offsets[] = {offsetof(ScriptRecord, icon), offsetof(ScriptRecord, file),
                                         offsetof(ScriptRecord, state)};
        FieldInfo* field = fields;
        for (int i = 0; i < 3; ++i, field = field->pNextFieldInfo) {
            field->pTitleData = titles[i];
            field->flData = kinds[i];
            field->offStruct = offsets[i];
        }
        // Inserts the whole chain after the last column; the message answers with the number of
        // columns, 3 here.
        FieldInfoInsert where{sizeof(FieldInfoInsert), CMA_FIELD_END, 1, 3};
        ASSERT_EQ(SendMsg(owner.container, CM_INSERTDETAILFIELDINFO, ParamFromPointer(fields),
                          ParamFromPointer(&where)),
                  3);
        // Added in the order of names, so records[i] is row i until a test removes one.
        for (char* name : names) records.push_back(Add(name));
    }

    // Allocates a record in the container, fills it and appends it. The fields are set before
    // CM_INSERTRECORD, so the row has its text as soon as it exists.
    ScriptRecord* Add(char* name) {
        // The message takes the bytes needed beyond the MiniRecord, not the full size, followed by
        // the number of records.
        auto* record = PointerFromParam<ScriptRecord>(
            SendMsg(owner.container, CM_ALLOCRECORD, sizeof(ScriptRecord) - sizeof(MiniRecord), 1));
        record->core.pszIcon = name;
        record->file = name;
        record->state = active;
        RecordInsert where{sizeof(RecordInsert), CMA_END, nullptr, 1, 0, 1};
        SendMsg(owner.container, CM_INSERTRECORD, ParamFromPointer(&record->core), ParamFromPointer(&where));
        return record;
    }
    // The tree view is searched for among the container's child widgets, so it is found even while
    // the icon view is the one shown.
    QTreeView* Details() { return WindowWidget(owner.container)->findChild<QTreeView*>(); }
    // Finds the next record with the given emphasis. The search starts at the top for CMA_FIRST
    // and behind `after` otherwise, and yields null when no record follows.
    MiniRecord* Query(MiniRecord* after, unsigned long emphasis) {
        return PointerFromParam<MiniRecord>(SendMsg(owner.container, CM_QUERYRECORDEMPHASIS,
                                                    ParamFromPointer(after), static_cast<MPARAM>(emphasis)));
    }

    // Members are initialized in the order of their declaration, so this has to stay above owner:
    // a widget can't be created before the QApplication. The comma operator drops the returned
    // reference and leaves true.
    bool application_ = (TestApplication(), true);  // before the windows below
    Owner owner;
    // Writable arrays, because the record fields are char* and can't point at string literals.
    // Each size includes the terminating zero: "Active" needs 7.
    char active[7] = "Active";
    char a[6] = "a.rex", b[6] = "b.rex", c[6] = "c.rex";
    std::vector<char*> names{a, b, c};
    std::vector<ScriptRecord*> records;
};

TEST_F(Container, ColumnsShowTheFieldsOfEachRecordInOrder) {
    QTreeView* details = Details();
    ASSERT_NE(details, nullptr);
    auto* model = details->model();
    ASSERT_EQ(model->rowCount(), 3);
    // The model's columns are one ahead of the inserted fields: File is field 1 but model column
    // 2, and State is field 2 but column 3.
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "File");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "State");
    EXPECT_EQ(model->index(1, 2).data().toString(), "b.rex");
    EXPECT_EQ(model->index(1, 3).data().toString(), "Active");

    // A changed field shows once the record is invalidated.
    char ended[6] = "Ended";
    records[1]->state = ended;
    // Names no record and a count of 0, which refreshes the rows without listing them. The model
    // then reads the new text through the pointer in the record.
    SendMsg(owner.container, CM_INVALIDATERECORD, 0, MakeParam(0, 0));
    EXPECT_EQ(model->index(1, 3).data().toString(), "Ended");

    // Walking the records, then removing one.
    auto* first = PointerFromParam<MiniRecord>(
        SendMsg(owner.container, CM_QUERYRECORD, 0, MakeParam(CMA_FIRST_FLAG, CMA_ITEMORDER)));
    EXPECT_EQ(first, &records[0]->core);
    // The record passed in is the position to continue from, so walking on from row 0 gives row 1.
    auto* second = PointerFromParam<MiniRecord>(SendMsg(
        owner.container, CM_QUERYRECORD, ParamFromPointer(first), MakeParam(CMA_NEXT, CMA_ITEMORDER)));
    EXPECT_EQ(second, &records[1]->core);
    // CM_REMOVERECORD takes an array of record pointers, with its length in the first half of the
    // second parameter.
    MiniRecord* gone[] = {second};
    // Answers with the number of records left, 3 - 1 = 2, and the rows below move up: c.rex is now
    // row 1.
    EXPECT_EQ(SendMsg(owner.container, CM_REMOVERECORD, ParamFromPointer(gone),
                      MakeParam(1, CMA_FREE | CMA_INVALIDATE)),
              2);
    EXPECT_EQ(model->index(1, 2).data().toString(), "c.rex");
    // The record is no longer in the container, so removing it again answers -1 instead of a
    // count.
    EXPECT_EQ(SendMsg(owner.container, CM_REMOVERECORD, ParamFromPointer(gone), MakeParam(1, CMA_FREE)), -1);
}

TEST_F(Container, EmphasisFollowsTheSelectionBothWays) {
    // The first half of the parameter switches the emphasis on (1) or off (0), the second half
    // says which kinds.
    SendMsg(owner.container, CM_SETRECORDEMPHASIS, ParamFromPointer(&records[2]->core),
            MakeParam(1, CRA_SELECTED));
    EXPECT_TRUE(Details()->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(Query(CMA_FIRST, CRA_SELECTED), &records[2]->core);
    // The search excludes the record it starts from, so the sole selected record has no successor.
    EXPECT_EQ(Query(&records[2]->core, CRA_SELECTED), nullptr);

    // Now the other way, from the view to the records. Select without Clear keeps row 2 selected,
    // so the query finds row 0 because it comes first.
    Details()->selectionModel()->select(Details()->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Query(CMA_FIRST, CRA_SELECTED), &records[0]->core);
    // NoUpdate moves the current row but leaves the selection alone, which shows that CRA_CURSORED
    // follows the cursor and not the selection.
    Details()->selectionModel()->setCurrentIndex(Details()->model()->index(2, 0),
                                                 QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Query(CMA_FIRST, CRA_CURSORED), &records[2]->core);

    SendMsg(owner.container, CM_SETRECORDEMPHASIS, ParamFromPointer(&records[1]->core),
            MakeParam(1, CRA_INUSE | CRA_SOURCE));
    EXPECT_EQ(Query(CMA_FIRST, CRA_INUSE), &records[1]->core);
    EXPECT_TRUE(Details()->model()->index(1, 2).data(Qt::FontRole).value<QFont>().italic());
    // Clears one of the two kinds set together above; CRA_SOURCE has to survive.
    SendMsg(owner.container, CM_SETRECORDEMPHASIS, ParamFromPointer(&records[1]->core),
            MakeParam(0, CRA_INUSE));
    EXPECT_EQ(Query(CMA_FIRST, CRA_INUSE), nullptr);
    EXPECT_EQ(Query(CMA_FIRST, CRA_SOURCE), &records[1]->core);
}

TEST_F(Container, CtrlSlashSelectsEveryRecordAndCtrlBackslashNone) {
    QWidget* window = WindowWidget(owner.Window());
    window->activateWindow();
    Details()->setFocus();
    // Activation and focus arrive through the event loop, so the test waits for them before
    // sending keys to the view.
    ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == Details(); }));
    QTest::keyClick(Details(), Qt::Key_Slash, Qt::ControlModifier);
    // The container keeps the selection in the attribute bits of the record itself, so they can be
    // read without a message.
    for (ScriptRecord* record : records) EXPECT_TRUE(record->core.flRecordAttr & CRA_SELECTED);
    QTest::keyClick(Details(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_EQ(Query(CMA_FIRST, CRA_SELECTED), nullptr);
}

TEST_F(Container, TheViewSwitchesBetweenDetailsAndIcons) {
    // The container's widget is a stack with one page per view, and switching views changes the
    // current page.
    auto* stack = qobject_cast<QStackedWidget*>(WindowWidget(owner.container));
    ASSERT_NE(stack, nullptr);
    ContainerInfo icons{sizeof(ContainerInfo), CV_ICON | CV_FLOW};
    // CMA_FLWINDOWATTR tells the container which part of the structure to apply, here the view
    // flags.
    SendMsg(owner.container, CM_SETCNRINFO, ParamFromPointer(&icons), CMA_FLWINDOWATTR);
    auto* list = qobject_cast<QListView*>(stack->currentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "a.rex");
    ContainerInfo details{sizeof(ContainerInfo), CV_DETAIL | CA_DETAILSVIEWTITLES};
    SendMsg(owner.container, CM_SETCNRINFO, ParamFromPointer(&details), CMA_FLWINDOWATTR);
    EXPECT_EQ(stack->currentWidget(), Details());
    EXPECT_FALSE(Details()->header()->isHidden());
}

TEST_F(Container, OpeningARecordAndDroppingFilesReachTheOwner) {
    QTreeView* details = Details();
    // Emitting the view's signal stands for opening the row by mouse or keyboard; the container
    // turns it into CN_ENTER with the record of row 1.
    emit details->activated(details->model()->index(1, 0));
    EXPECT_EQ(owner.entered, &records[1]->core);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/u/macros/login.rex"), QUrl::fromLocalFile("/tmp/x.cmd")});
    QWidget* viewport = details->viewport();
    QPoint background(5, viewport->height() - 5);  // below the three rows
    // The events are built by hand and sent to the viewport, the widget that receives drags in an
    // item view. The enter event comes first, as in a real drag, and carries the owner's answer to
    // CN_DRAGOVER.
    QDragEnterEvent enter(background, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(background), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(owner.dropped, (std::vector<std::string>{"/home/u/macros/login.rex", "/tmp/x.cmd"}));

    // The centre of a cell in row 0, so pRecord is set and the owner refuses the same files it
    // took on the background.
    QPoint onRecord = details->visualRect(details->model()->index(0, 2)).center();
    QDragMoveEvent over(onRecord, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &over);
    EXPECT_FALSE(over.isAccepted()) << "not over a record";

    // Comes last in the test, so back() must be the context menu's code and not one of the drag
    // notifications.
    emit details->customContextMenuRequested(onRecord);
    EXPECT_EQ(owner.codes.back(), CN_CONTEXTMENU);
}

}  // namespace
}  // namespace winlib
