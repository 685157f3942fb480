// Labels and group boxes.
#include "window/control_support.h"
#include "window/mnemonic_text.h"
#include "window/styles.h"

#include <QGroupBox>
#include <QLabel>

namespace winlib {
namespace {

// The primary style is one value within the masked bits, so it is compared whole and the other
// style bits do not matter.
bool IsGroupBox(const WindowRecord& record) { return (record.style & SS_PRIMARYSTYLES) == SS_GROUPBOX; }

// DT_CENTER wins over DT_RIGHT and DT_VCENTER over DT_BOTTOM; with none of them the text stands at
// the top left.
Qt::Alignment LabelAlignment(unsigned long style) {
    Qt::Alignment alignment = (style & DT_CENTER)  ? Qt::AlignHCenter
                              : (style & DT_RIGHT) ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    return alignment | ((style & DT_VCENTER)  ? Qt::AlignVCenter
                        : (style & DT_BOTTOM) ? Qt::AlignBottom
                                              : Qt::AlignTop);
}

// The widget's real type picks the setter. A null widget fails both casts, so nothing happens.
void ShowText(QWidget* widget, const std::string& text) {
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(MnemonicText(text.c_str()));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(MnemonicText(text.c_str()));
}

QWidget* MakeStatic(WindowRecord& record, QWidget* parent) {
    QWidget* widget = nullptr;
    if (IsGroupBox(record)) {
        widget = new QGroupBox(parent);
    } else {
        auto* label = new QLabel(parent);
        label->setAlignment(LabelAlignment(record.style));
        label->setWordWrap((record.style & DT_WORDBREAK) != 0);
        widget = label;
    }
    // The text given at creation takes the same path as later changes, so mnemonics are converted
    // alike.
    ShowText(widget, record.text);
    return widget;
}

MRESULT StaticProcedure(HWND window, unsigned long msg, MPARAM mp1, MPARAM mp2) {
    WindowRecord* record = FindWindow(window);
    QWidget* widget = record != nullptr ? record->widget.data() : nullptr;
    // TextDefault gets ShowText as its way to put a text on the widget; the widget is looked up
    // anew for each message.
    return TextDefault(window, msg, mp1, mp2, [widget](const std::string& text) { ShowText(widget, text); });
}

}  // namespace

WindowClass StaticClass() {
    return {
        .name = "#5", .procedure = StaticProcedure, .makeWidget = MakeStatic, .defaultProcedure = nullptr};
}

}  // namespace winlib
