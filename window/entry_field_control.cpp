// One-line entry fields.
#include "window/control_support.h"
#include "window/styles.h"

#include <QLineEdit>

namespace winlib {
namespace {

// Creates the line edit from the record's text and style, and keeps the record's text in step with
// it from then on.
QWidget* MakeEntryField(WindowRecord& record, QWidget* parent) {
    auto* field = new QLineEdit(QString::fromStdString(record.text), parent);
    field->setReadOnly(record.style & ES_READONLY);
    if (record.style & ES_UNREADABLE) field->setEchoMode(QLineEdit::Password);
    unsigned long align = record.style & (ES_CENTER | ES_RIGHT);
    // A style with neither alignment flag falls through to the left.
    field->setAlignment(align == ES_RIGHT    ? Qt::AlignRight
                        : align == ES_CENTER ? Qt::AlignHCenter
                                             : Qt::AlignLeft);
    // The handler keeps the handle and looks the record up at each change, because the record may
    // be gone by then.
    HWND handle = record.handle;
    // The window text follows what the user types.
    QObject::connect(field, &QLineEdit::textChanged, field, [handle](const QString& text) {
        WindowRecord* self = FindWindow(handle);
        if (self == nullptr) return;
        self->text = text.toStdString();
        NotifyOwner(handle, WM_CONTROL, MakeParam(static_cast<int>(self->id), EN_CHANGE), MPARAM(handle));
    });
    return field;
}

// Leaves messages to TextDefault and supplies the step that puts new text into the widget. Text
// equal to what the field shows is not set again; different text fires textChanged, so the owner
// gets EN_CHANGE for it as well.
MRESULT EntryFieldProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    auto* field = record != nullptr ? qobject_cast<QLineEdit*>(record->widget.data()) : nullptr;
    return TextDefault(window, msg, mp1, mp2, [field](const std::string& text) {
        if (field != nullptr && field->text().toStdString() != text)
            field->setText(QString::fromStdString(text));
    });
}

}  // namespace

WindowClass EntryFieldClass() {
    return {.name = "#6",
            .procedure = EntryFieldProcedure,
            .makeWidget = MakeEntryField,
            .defaultProcedure = nullptr};
}

}  // namespace winlib
