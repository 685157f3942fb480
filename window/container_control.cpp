// Containers: records owned by the control, shown through one item model in
// a details view (a tree view with a column per field) or an icon view (a
// list view in icon mode). Model column 0 is the icon view's (pszIcon and
// hptrIcon); the fields follow it.
#include "window/bitmaps.h"
#include "window/container.h"
#include "window/control_support.h"
#include "window/window_calls.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace winlib {
namespace {

// Reads a value at the byte offset a field record gives. Offset sizeof(MiniRecord) is the first of
// the caller's extra bytes; a smaller one reads the header, as a column showing pszIcon does.
template <class Value>
Value FieldValue(const MiniRecord* record, unsigned long offset) {
    Value value{};
    // The caller picks the offset, so it need not be aligned for Value; a byte copy works where a
    // read through a cast pointer would be undefined.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// A handle without a pixmap gives an empty icon, which clears a cell's former picture.
QIcon IconOf(HPOINTER pointer) {
    const QPixmap* pixmap = BitmapPixmap(pointer);
    return pixmap != nullptr ? QIcon(*pixmap) : QIcon();
}

// Two views share one model and one selection model. records_[i] stands for model row i, so Insert
// and Remove change both together. The model's items hold copies of texts and icons: a change in a
// record's memory appears only when Show runs for its row. Requests come in through Message; user
// actions go out through Notify, and SyncSelection writes them into the records' flags.
class ContainerWidget : public QStackedWidget {
public:
    ContainerWidget(HWND handle, unsigned long style, QWidget* parent)
        : QStackedWidget(parent), handle_(handle), details_(new QTreeView), icons_(new QListView) {
        model_.setColumnCount(1);
        details_->setModel(&model_);
        details_->setRootIsDecorated(false);
        // A record is a row: the keys move and select whole rows.
        details_->setSelectionBehavior(QAbstractItemView::SelectRows);
        // A section must exist before it can be hidden, so this follows setColumnCount and
        // setModel.
        details_->setColumnHidden(0, true);
        icons_->setModel(&model_);
        // Selection and cursor carry over when the view changes. This must follow both setModel
        // calls, because setModel gives a view a new selection model.
        icons_->setSelectionModel(details_->selectionModel());
        icons_->setViewMode(QListView::IconMode);
        // CCS_EXTENDSEL wins when both bits are set; with neither, selection is single.
        auto mode = (style & CCS_EXTENDSEL)     ? QAbstractItemView::ExtendedSelection
                    : (style & CCS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                : QAbstractItemView::SingleSelection;
        for (QAbstractItemView* view :
             {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
            view->setSelectionMode(mode);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            view->setAcceptDrops(true);
            // Drag events of a scroll area arrive at its viewport, so the filter sits there and
            // not on the view.
            view->viewport()->installEventFilter(this);
            QObject::connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
                // The structure lives on the stack: its pointer is good only while the
                // notification runs.
                NotifyRecordEnter enter{handle_, 0, RecordAt(index)};
                Notify(CN_ENTER, ParamFromPointer(&enter));
            });
            QObject::connect(view, &QWidget::customContextMenuRequested, this,
                             [this, view](const QPoint& at) {
                                 // Both the signal's point and indexAt use viewport coordinates.
                                 // Over the background the index is invalid and RecordAt gives
                                 // null.
                                 Notify(CN_CONTEXTMENU, ParamFromPointer(RecordAt(view->indexAt(at))));
                             });
            addWidget(view);
        }
        QObject::connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this] { SyncSelection(); });
        // The cursor can move while the selection stays as it is, so selectionChanged alone would
        // leave CRA_CURSORED stale.
        QObject::connect(details_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this] { SyncSelection(); });
        setCurrentWidget(details_);
        // The keyboard goes to the view shown.
        setFocusProxy(details_);
        // The container's own keys: Ctrl+/ selects every record, Ctrl+\ none.
        if (mode != QAbstractItemView::SingleSelection) {
            auto* all = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash), this);
            // The focus is in a view, a child of this widget. The default window-wide context
            // would also react when the focus is in another control of the same window.
            all->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(all, &QShortcut::activated, this, [this] { details_->selectAll(); });
        }
        auto* none = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backslash), this);
        none->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(none, &QShortcut::activated, this, [this] { details_->clearSelection(); });
    }

    MRESULT Message(unsigned long msg, MPARAM mp1, MPARAM mp2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sends rather than posts, because callers pass pointers to locals and eventFilter needs the
    // owner's answer. The parent stands in for a missing owner; without a window record the answer
    // is 0.
    MRESULT Notify(unsigned short code, MPARAM mp2) {
        WindowRecord* self = FindWindow(handle_);
        if (self == nullptr) return 0;
        HWND owner = self->owner != 0 ? self->owner : self->parent;
        return SendMsg(owner, WM_CONTROL, MakeParam(static_cast<int>(self->id), code), mp2);
    }

    MiniRecord* RecordAt(const QModelIndex& index) const {
        if (!index.isValid()) return nullptr;
        return records_[static_cast<std::size_t>(index.row())];
    }
    // Compares addresses only and does not read the record, so a marker such as CMA_END or an
    // unknown pointer simply gives -1.
    int RowOf(const MiniRecord* record) const {
        auto found = std::find(records_.begin(), records_.end(), record);
        return found == records_.end() ? -1 : static_cast<int>(found - records_.begin());
    }

    MiniRecord* Allocate(unsigned long extra, unsigned long count);
    // Looks the block up by address, so a pointer that is not in blocks_ does nothing. Strings the
    // record points to are not released with it.
    void Free(MiniRecord* record) { blocks_.erase(record); }
    void Show(int row);
    void SyncSelection();
    void SetEmphasis(MiniRecord* record, bool on, unsigned long emphasis);
    MRESULT Insert(MiniRecord* first, const RecordInsert* where);
    MRESULT Remove(MiniRecord** list, unsigned short count, unsigned short flags);
    MRESULT InsertFields(FieldInfo* first, const FieldInfoInsert* where);
    void SetView(unsigned long attributes);

    HWND handle_;
    QStandardItemModel model_;
    QTreeView* details_;
    QListView* icons_;
    std::vector<MiniRecord*> records_;  // in the model's order
    std::vector<FieldInfo*> fields_;    // the columns after the first
    // Owns each record from Allocate until Free, inserted or not; records_ holds only the inserted
    // ones.
    std::map<MiniRecord*, std::unique_ptr<unsigned char[]>> blocks_;
    // Owns the field records for as long as the widget lives; fields_ merely points to them.
    std::map<FieldInfo*, std::unique_ptr<FieldInfo>> fieldBlocks_;
    // Matches the constructor, which starts with the details view; CM_QUERYCNRINFO returns it.
    unsigned long view_ = CV_DETAIL | CA_DETAILSVIEWTITLES;
    bool containerSource_ = false;
    // Set while SetEmphasis drives the selection model, so that SyncSelection ignores the
    // resulting signals.
    bool syncing_ = false;
};

// Builds a chain in allocation order by keeping the address of the link to fill next: first
// `first`, then each record's preccNextRecord. A count of 0 returns null.
MiniRecord* ContainerWidget::Allocate(unsigned long extra, unsigned long count) {
    MiniRecord* first = nullptr;
    MiniRecord** link = &first;
    for (unsigned long i = 0; i < count; ++i) {
        std::size_t size = sizeof(MiniRecord) + extra;
        auto block = std::make_unique<unsigned char[]>(size);
        std::memset(block.get(), 0, size);
        auto* record = reinterpret_cast<MiniRecord*>(block.get());
        record->cb = sizeof(MiniRecord);
        // Moving the unique_ptr leaves the block where it is, so the record's address stays valid
        // as key and as link.
        blocks_[record] = std::move(block);
        *link = record;
        link = &record->preccNextRecord;
    }
    return first;
}

// Copies one record into its model row, creating missing items on the way. The row must be a valid
// index into records_.
void ContainerWidget::Show(int row) {
    const MiniRecord* record = records_[static_cast<std::size_t>(row)];
    auto cell = [&](int column) {
        QStandardItem* item = model_.item(row, column);
        if (item == nullptr) model_.setItem(row, column, item = new QStandardItem);
        QFont font = item->font();
        font.setItalic(record->flRecordAttr & CRA_INUSE);
        item->setFont(font);
        // The empty brush removes the source emphasis again once the bit is cleared.
        item->setBackground((record->flRecordAttr & CRA_SOURCE) ? palette().alternateBase() : QBrush());
        return item;
    };
    QStandardItem* icon = cell(0);
    icon->setText(QString::fromUtf8(record->pszIcon != nullptr ? record->pszIcon : ""));
    icon->setIcon(IconOf(record->hptrIcon));
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo* field = fields_[i];
        // Model column 0 is the icon view's, so fields_[0] goes to column 1.
        QStandardItem* item = cell(static_cast<int>(i + 1));
        // The first matching type bit decides: a field with both CFA_STRING and CFA_ULONG is read
        // as a string.
        if (field->flData & CFA_STRING) {
            const char* text = FieldValue<const char*>(record, field->offStruct);
            item->setText(QString::fromUtf8(text != nullptr ? text : ""));
        } else if (field->flData & CFA_ULONG) {
            item->setText(QString::number(FieldValue<unsigned long>(record, field->offStruct)));
        } else if (field->flData & CFA_BITMAPORICON) {
            item->setIcon(IconOf(FieldValue<HPOINTER>(record, field->offStruct)));
        }
    }
}

// Recomputes the selected and cursored bits of the records from the selection model; the other
// bits, such as CRA_INUSE, are kept.
void ContainerWidget::SyncSelection() {
    if (syncing_) return;
    QItemSelectionModel* selection = details_->selectionModel();
    for (std::size_t row = 0; row < records_.size(); ++row) {
        MiniRecord* record = records_[row];
        QModelIndex index = model_.index(static_cast<int>(row), 0);
        record->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED);
        if (selection->isRowSelected(static_cast<int>(row), {})) record->flRecordAttr |= CRA_SELECTED;
        // Without a current index its row is -1, which matches no record.
        if (selection->currentIndex().row() == index.row()) record->flRecordAttr |= CRA_CURSORED;
    }
}

// Sets or clears the bits in the record, then brings the selection model and the row into line. A
// null record means the container itself.
void ContainerWidget::SetEmphasis(MiniRecord* record, bool on, unsigned long emphasis) {
    if (record == nullptr) {
        if (emphasis & CRA_SOURCE) containerSource_ = on;
        return;
    }
    int row = RowOf(record);
    if (on)
        record->flRecordAttr |= emphasis;
    else
        record->flRecordAttr &= ~emphasis;
    // A record not yet inserted keeps its flags but has no row to select or draw.
    if (row < 0) return;
    // Selection and cursor change in two steps. Without the guard the first signal would reset
    // CRA_CURSORED from the old cursor position.
    syncing_ = true;
    QModelIndex index = model_.index(row, 0);
    // Rows extends the change to all columns, since SyncSelection counts a record as selected only
    // when its whole row is.
    auto flags =
        QItemSelectionModel::Rows | (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    if (emphasis & CRA_SELECTED) details_->selectionModel()->select(index, flags);
    // The details view's cursor stands in a column it shows: the keys move
    // it from there (the first column is the hidden icon view's).
    if ((emphasis & CRA_CURSORED) && on)
        details_->selectionModel()->setCurrentIndex(model_.index(row, fields_.empty() ? 0 : 1),
                                                    QItemSelectionModel::NoUpdate);
    syncing_ = false;
    Show(row);
}

// Inserts up to cRecordsInsert records of the chain and returns how many the container then holds.
// An order record that is not inserted means the end. With A, B, C and order B, `at` is 2, so X
// and Y give A, B, X, Y, C.
MRESULT ContainerWidget::Insert(MiniRecord* first, const RecordInsert* where) {
    if (first == nullptr || where == nullptr) return 0;
    int at = static_cast<int>(records_.size());
    if (where->pRecordOrder == CMA_FIRST)
        at = 0;
    else if (where->pRecordOrder != CMA_END && RowOf(where->pRecordOrder) >= 0)
        at = RowOf(where->pRecordOrder) + 1;
    MiniRecord* record = first;
    for (unsigned long i = 0; i < where->cRecordsInsert && record != nullptr;
         ++i, record = record->preccNextRecord) {
        if (blocks_.count(record) == 0 || RowOf(record) >= 0) return 0;  // not ours, or inserted already
        // The list grows before the model, so that Show finds the record at its row.
        records_.insert(records_.begin() + at, record);
        model_.insertRow(at);
        Show(at++);
    }
    // The columns take the width of their texts; the last one the rest.
    for (int column = 1; column < model_.columnCount() - 1; ++column) details_->resizeColumnToContents(column);
    return static_cast<MRESULT>(records_.size());
}

// Takes records out and returns how many remain. A count of 0 or a null list means all. Without
// CMA_FREE a record stays allocated and can be inserted again.
MRESULT ContainerWidget::Remove(MiniRecord** list, unsigned short count, unsigned short flags) {
    // A copy, because records_ shrinks inside the loop.
    std::vector<MiniRecord*> removing =
        count == 0 || list == nullptr ? records_ : std::vector<MiniRecord*>(list, list + count);
    for (MiniRecord* record : removing) {
        int row = RowOf(record);
        if (row < 0) return -1;
        records_.erase(records_.begin() + row);
        model_.removeRow(row);
        // Freed last, when records_ no longer holds the pointer and SyncSelection cannot reach it.
        if (flags & CMA_FREE) Free(record);
    }
    return static_cast<MRESULT>(records_.size());
}

// Adds columns from a chain made by CM_ALLOCDETAILFIELDINFO and returns the number of fields. An
// unknown order field means the end.
MRESULT ContainerWidget::InsertFields(FieldInfo* first, const FieldInfoInsert* where) {
    if (first == nullptr || where == nullptr) return 0;
    std::size_t at = fields_.size();
    if (where->pFieldInfoOrder != CMA_FIELD_END) {
        auto found = std::find(fields_.begin(), fields_.end(), where->pFieldInfoOrder);
        if (found != fields_.end()) at = static_cast<std::size_t>(found - fields_.begin()) + 1;
    }
    FieldInfo* field = first;
    for (unsigned long i = 0; i < where->cFieldInfoInsert && field != nullptr;
         ++i, field = field->pNextFieldInfo) {
        if (fieldBlocks_.count(field) == 0) return 0;
        fields_.insert(fields_.begin() + static_cast<long>(at), field);
        // Column 0 is not a field: inserting after fields_[0] gives `at` 1 and model column 2.
        model_.insertColumn(static_cast<int>(at + 1));
        model_.setHeaderData(static_cast<int>(at + 1), Qt::Horizontal,
                             QString::fromUtf8(field->pTitleData != nullptr ? field->pTitleData : ""));
        ++at;
    }
    // New columns start without items, so the rows are filled again.
    for (std::size_t row = 0; row < records_.size(); ++row) Show(static_cast<int>(row));
    return static_cast<MRESULT>(fields_.size());
}

// CV_DETAIL selects the details view; other attributes give the icon view, where CV_FLOW fills
// columns from top to bottom instead of rows.
void ContainerWidget::SetView(unsigned long attributes) {
    view_ = attributes;
    if (attributes & CV_DETAIL) {
        details_->header()->setVisible(attributes & CA_DETAILSVIEWTITLES);
        setCurrentWidget(details_);
        setFocusProxy(details_);
    } else {
        icons_->setFlow((attributes & CV_FLOW) ? QListView::TopToBottom : QListView::LeftToRight);
        icons_->setWrapping(true);
        setCurrentWidget(icons_);
        setFocusProxy(icons_);
    }
}

MRESULT ContainerWidget::Message(unsigned long msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case CM_ALLOCRECORD:
            return ParamFromPointer(
                Allocate(static_cast<unsigned long>(mp1), static_cast<unsigned long>(mp2)));
        case CM_FREERECORD: {
            auto** list = PointerFromParam<MiniRecord*>(mp1);
            // Records still inserted are skipped, since records_ would otherwise keep pointers to
            // freed memory.
            for (long i = 0; list != nullptr && i < mp2; ++i)
                if (RowOf(list[i]) < 0) Free(list[i]);
            return 1;
        }
        case CM_INSERTRECORD:
            return Insert(PointerFromParam<MiniRecord>(mp1), PointerFromParam<RecordInsert>(mp2));
        case CM_REMOVERECORD:
            return Remove(PointerFromParam<MiniRecord*>(mp1), LowUShort(mp2), HighUShort(mp2));
        case CM_INVALIDATERECORD:
            // Refreshes all rows, whichever records mp1 names.
            for (std::size_t row = 0; row < records_.size(); ++row) Show(static_cast<int>(row));
            return 1;
        case CM_QUERYRECORD: {
            if (records_.empty()) return 0;
            // CMA_FIRST_FLAG ignores mp1; otherwise the record after mp1 is returned, or null
            // after the last.
            if (LowUShort(mp2) == CMA_FIRST_FLAG) return ParamFromPointer(records_.front());
            int row = RowOf(PointerFromParam<MiniRecord>(mp1));
            if (row < 0 || row + 1 >= static_cast<int>(records_.size())) return 0;
            return ParamFromPointer(records_[static_cast<std::size_t>(row + 1)]);
        }
        case CM_QUERYRECORDEMPHASIS: {
            auto* after = PointerFromParam<MiniRecord>(mp1);
            // Lets a caller loop by passing back the last result. With rows 1 and 4 selected,
            // CMA_FIRST finds row 1, the next search starts at 2 and finds 4, and the one from 5
            // returns null.
            std::size_t start = after == CMA_FIRST ? 0 : static_cast<std::size_t>(RowOf(after) + 1);
            for (std::size_t row = start; row < records_.size(); ++row)
                if (records_[row]->flRecordAttr & static_cast<unsigned long>(mp2))
                    return ParamFromPointer(records_[row]);
            return 0;
        }
        case CM_SETRECORDEMPHASIS:
            // The emphasis travels in 16 bits, enough for CRA_SOURCE, the highest CRA_ bit.
            SetEmphasis(PointerFromParam<MiniRecord>(mp1), LowUShort(mp2) != 0, HighUShort(mp2));
            return 1;
        case CM_ALLOCDETAILFIELDINFO: {
            FieldInfo* first = nullptr;
            FieldInfo** link = &first;
            for (long i = 0; i < mp1; ++i) {
                auto field = std::make_unique<FieldInfo>();
                field->cb = sizeof(FieldInfo);
                *link = field.get();
                link = &field->pNextFieldInfo;
                // The map takes ownership without moving the FieldInfo, so `link` still points
                // into it.
                fieldBlocks_[field.get()] = std::move(field);
            }
            return ParamFromPointer(first);
        }
        case CM_INSERTDETAILFIELDINFO:
            return InsertFields(PointerFromParam<FieldInfo>(mp1), PointerFromParam<FieldInfoInsert>(mp2));
        case CM_SETCNRINFO:
            if (auto* info = PointerFromParam<ContainerInfo>(mp1);
                info != nullptr && (mp2 & CMA_FLWINDOWATTR))
                SetView(info->flWindowAttr);
            return 1;
        case CM_QUERYCNRINFO:
            if (auto* info = PointerFromParam<ContainerInfo>(mp1)) info->flWindowAttr = view_;
            return 1;
        default:
            return PlainDefault(handle_, msg, mp1, mp2);
    }
}

// Turns drags over either viewport into notifications. Entering and moving ask the owner each
// time, and only DOR_DROP in the answer's low word accepts. Returning true keeps the view's own
// drop handling out.
bool ContainerWidget::eventFilter(QObject* watched, QEvent* event) {
    auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    auto* viewport = static_cast<QWidget*>(watched);
    // The filter is installed on the two viewports only, so the parent is one of the views.
    auto* view = static_cast<QAbstractItemView*>(viewport->parentWidget());
    // info and over are locals, so the owner may use their pointers only during the notification.
    DragInfo info = DragInfoOf(drop, viewport);
    ContainerDragInfo over{&info, RecordAt(view->indexAt(drop->position().toPoint()))};
    if (type == QEvent::Drop) {
        Notify(CN_DROP, ParamFromPointer(&over));
        drop->acceptProposedAction();
    } else if ((Notify(CN_DRAGOVER, ParamFromPointer(&over)) & 0xFFFF) == DOR_DROP) {
        drop->acceptProposedAction();
    } else {
        drop->ignore();
    }
    return true;
}

QWidget* MakeContainer(WindowRecord& record, QWidget* parent) {
    return new ContainerWidget(record.handle, record.style, parent);
}

MRESULT ContainerProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    auto* container = dynamic_cast<ContainerWidget*>(WidgetOf(window));
    // The cast gives null for a missing widget or one of another kind; such a window gets the
    // plain default.
    if (container == nullptr) return PlainDefault(window, msg, mp1, mp2);
    return container->Message(msg, mp1, mp2);
}

}  // namespace

WindowClass ContainerClass() {
    return {.name = WC_CONTAINER,
            .procedure = ContainerProcedure,
            .makeWidget = MakeContainer,
            .defaultProcedure = nullptr};
}

}  // namespace winlib
