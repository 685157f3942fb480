// List boxes: lines of text, inserted, selected and read by LM_* messages.
#include "window/control_support.h"
#include "window/styles.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace winlib {
namespace {

// Makes the Qt list and turns its signals into WM_CONTROL messages to the owner. ListBoxProcedure
// later works on this same widget.
QWidget* MakeListBox(WindowRecord& record, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Every item is one line of text: with uniform sizes adding one at the
    // end and scrolling to it costs the same in a list of any length.
    list->setUniformItemSizes(true);
    // LS_EXTENDEDSEL wins when both bits are set; with neither, Qt's default of single selection
    // stays.
    if (record.style & LS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (record.style & LS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setHorizontalScrollBarPolicy((record.style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    // The signal handlers keep the handle, not the record, and look it up each time, so a signal
    // that comes after the record is gone sends nothing.
    HWND handle = record.handle;
    auto notify = [handle](unsigned short code) {
        if (WindowRecord* self = FindWindow(handle))
            NotifyOwner(handle, WM_CONTROL, MakeParam(static_cast<int>(self->id), code), MPARAM(handle));
    };
    // Qt also emits this for selection changes made in code, so an LM_SELECTITEM that changes the
    // selection notifies the owner too.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [notify] { notify(LN_SELECT); });
    QObject::connect(list, &QListWidget::itemActivated, list, [notify] { notify(LN_ENTER); });
    return list;
}

MRESULT ListBoxProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    auto* list = record != nullptr ? qobject_cast<QListWidget*>(record->widget.data()) : nullptr;
    if (list == nullptr) return PlainDefault(window, msg, mp1, mp2);
    // The count is taken before the message changes the list. With 3 lines, indexes 0 to 2 are
    // valid, and LIT_NONE (-1) is not.
    int count = list->count();
    auto valid = [count](MPARAM index) { return index >= 0 && index < count; };
    switch (msg) {
        case LM_QUERYITEMCOUNT:
            return count;
        case LM_INSERTITEM: {
            // A list shown to its end follows lines added at the end, as a
            // log does; one scrolled back stays where the user put it.
            const QScrollBar* bar = list->verticalScrollBar();
            // This must be read before the insertion, which can move the scroll bar's maximum.
            const bool following = bar == nullptr || bar->value() == bar->maximum();
            const char* text = PointerFromParam<const char>(mp2);
            // LIT_END and indexes past the end both append: in a list of 4 lines, -1 and 9 become
            // 4.
            int at = (mp1 < 0 || mp1 > count) ? count : static_cast<int>(mp1);
            list->insertItem(at, QString::fromUtf8(text != nullptr ? text : ""));
            if (following && at == count) list->scrollToBottom();
            return at;
        }
        case LM_DELETEITEM:
            if (!valid(mp1)) return count;
            // takeItem hands ownership to the caller, so the item has to be deleted here. The
            // result is the number of lines left; an invalid index returns the unchanged count.
            delete list->takeItem(static_cast<int>(mp1));
            return list->count();
        case LM_DELETEALL:
            list->clear();
            return 1;
        case LM_SETTOPINDEX:
            if (!valid(mp1)) return 0;
            list->scrollToItem(list->item(static_cast<int>(mp1)), QAbstractItemView::PositionAtTop);
            return 1;
        case LM_QUERYTOPINDEX: {
            // The item at the viewport's top left corner is the first visible one; there is none
            // in an empty list.
            QListWidgetItem* top = list->itemAt(0, 0);
            return top != nullptr ? list->row(top) : LIT_NONE;
        }
        case LM_SELECTITEM:
            if (!valid(mp1)) return 0;
            list->item(static_cast<int>(mp1))->setSelected(mp2 != 0);
            // Selecting also moves the current row; deselecting leaves it where it was.
            if (mp2 != 0) list->setCurrentRow(static_cast<int>(mp1));
            return 1;
        case LM_QUERYSELECTION:
            // With several lines selected, the lowest index is the answer.
            for (int i = 0; i < count; ++i)
                if (list->item(i)->isSelected()) return i;
            return LIT_NONE;
        case LM_QUERYITEMTEXT: {
            int index = LowShort(mp1);
            unsigned size = HighUShort(mp1);
            char* buffer = PointerFromParam<char>(mp2);
            if (!valid(index) || buffer == nullptr || size == 0) return 0;
            std::string text = list->item(index)->text().toStdString();
            // One byte is kept for the closing zero. For "Courier" and a size of 6, n is min(7, 5)
            // = 5: the buffer gets "Couri" and 5 is returned.
            std::size_t n = std::min<std::size_t>(text.size(), size - 1);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<MRESULT>(n);
        }
        default:
            return PlainDefault(window, msg, mp1, mp2);
    }
}

}  // namespace

WindowClass ListBoxClass() {
    return {
        .name = "#7", .procedure = ListBoxProcedure, .makeWidget = MakeListBox, .defaultProcedure = nullptr};
}

}  // namespace winlib
