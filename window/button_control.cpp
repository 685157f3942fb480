// Push buttons, check boxes and radio buttons.
#include "window/bitmaps.h"
#include "window/control_support.h"
#include "window/mnemonic_text.h"
#include "window/styles.h"

#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace winlib {
namespace {

unsigned long Kind(const WindowRecord& record) { return record.style & BS_PRIMARYSTYLES; }

bool IsPush(const WindowRecord& record) { return Kind(record) == BS_PUSHBUTTON; }

// Shows a bitmap or a text label on the button. When the bitmap cannot be loaded, BitmapPixmap
// gives null and the "#501" text itself becomes the label.
void ShowText(QAbstractButton* button, const WindowRecord& record, const std::string& text) {
    // "#501": bitmap 501 of the program.
    if ((record.style & BS_BITMAP) && text.size() > 1 && text[0] == '#') {
        HBITMAP bitmap = LoadBitmap(0, static_cast<unsigned short>(std::stoul(text.substr(1))));
        if (const QPixmap* pixmap = BitmapPixmap(bitmap)) {
            button->setIcon(QIcon(*pixmap));
            button->setIconSize(pixmap->size());
            button->setText(QString());
            // QIcon holds its own copy of the pixmap, so the table entry can go; pixmap points
            // into that entry and must not be used after this line.
            DeleteBitmap(bitmap);
            return;
        }
    }
    button->setText(MnemonicText(text.c_str()));
}

QWidget* MakeButton(WindowRecord& record, QWidget* parent) {
    QAbstractButton* button = nullptr;
    unsigned long kind = Kind(record);
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX)
        button = new QCheckBox(parent);
    else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        button = new QRadioButton(parent);
    else
        button = new QPushButton(parent);
    if (kind == BS_CHECKBOX || kind == BS_RADIOBUTTON) {
        // Checked only through BM_SETCHECK.
        button->setCheckable(true);
        // Qt has already toggled a check box when clicked arrives, so this puts the state back: a
        // clear box arrives with checked = true and is set to false again. It is connected before
        // the notification below, and Qt calls slots in that order, so the owner is told after the
        // state is restored.
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button](bool checked) { button->setChecked(!checked); });
    }
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(record.style & BS_DEFAULT);
    }
    // Tab still reaches the button, but a click does not take the focus from the window that has
    // it.
    if (record.style & BS_NOPOINTERFOCUS) button->setFocusPolicy(Qt::TabFocus);
    ShowText(button, record, record.text);
    HWND handle = record.handle;
    bool push = IsPush(record);
    QObject::connect(button, &QAbstractButton::clicked, button, [handle, push] {
        // Looked up again on each click, since the record may be gone by then; the id sent is the
        // one the window has at that moment.
        WindowRecord* self = FindWindow(handle);
        if (self == nullptr) return;
        if (push)
            NotifyOwner(handle, WM_COMMAND, MakeParam(static_cast<int>(self->id), 0),
                        MakeParam(CMDSRC_PUSHBUTTON, 1));
        else
            NotifyOwner(handle, WM_CONTROL, MakeParam(static_cast<int>(self->id), BN_CLICKED),
                        MPARAM(handle));
    });
    return button;
}

MRESULT ButtonProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    auto* button = record != nullptr ? qobject_cast<QAbstractButton*>(record->widget.data()) : nullptr;
    if (button == nullptr) return PlainDefault(window, msg, mp1, mp2);
    switch (msg) {
        case BM_SETCHECK: {
            MRESULT old = button->isChecked() ? 1 : 0;
            // setChecked emits no clicked signal, so setting the state by message does not notify
            // the owner, whereas BM_CLICK goes through click() and does.
            button->setChecked(mp1 != 0);
            return old;
        }
        case BM_QUERYCHECK:
            return button->isChecked() ? 1 : 0;
        case BM_CLICK:
            button->click();
            return 0;
        default:
            return TextDefault(window, msg, mp1, mp2, [button, record](const std::string& text) {
                ShowText(button, *record, text);
            });
    }
}

}  // namespace

WindowClass ButtonClass() {
    return {
        .name = "#3", .procedure = ButtonProcedure, .makeWidget = MakeButton, .defaultProcedure = nullptr};
}

}  // namespace winlib
