/*
 * Shows a modal Qt message box and translates between MB_* style bits and MBID_* answers.
 * ButtonsOf and IconOf decode separate bit groups of the style. MessageBox adds the buttons in the
 * listed order, runs the box through OnGui and maps the pressed button back through the same list.
 */
#include "window/message_box.h"

#include "window/dispatcher.h"
#include "window/styles.h"
#include "window/window_table.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace winlib {
namespace {

using Buttons = std::vector<std::pair<QMessageBox::StandardButton, unsigned long>>;

// The order matters: MessageBox makes the first button the default and the last the escape button.
// For MB_YESNOCANCEL, Enter answers MBID_YES and Esc MBID_CANCEL.
Buttons ButtonsOf(unsigned long style) {
    switch (style & 0x000F) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, MBID_ABORT},
                    {QMessageBox::Retry, MBID_RETRY},
                    {QMessageBox::Ignore, MBID_IGNORE}};
        case MB_YESNO:
            return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}};
        case MB_YESNOCANCEL:
            return {
                {QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
        case MB_CANCEL:
            return {{QMessageBox::Cancel, MBID_CANCEL}};
        case MB_ENTER:
            // The button shown is Ok, but the answer is MBID_ENTER, which is why each button is
            // paired with its own answer.
            return {{QMessageBox::Ok, MBID_ENTER}};
        default:
            return {{QMessageBox::Ok, MBID_OK}};
    }
}

QMessageBox::Icon IconOf(unsigned long style) {
    switch (style & 0x00F0) {
        case MB_QUERY:
            return QMessageBox::Question;
        case MB_WARNING:
            return QMessageBox::Warning;
        case MB_INFORMATION:
            return QMessageBox::Information;
        case MB_ERROR:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

unsigned long MessageBox(HWND parent, HWND owner, const char* text, const char* title, unsigned long,
                         unsigned long style) {
    // Tested before OnGui, so without a dispatcher the call returns instead of trying to show a
    // box.
    if (Dispatcher::Instance() == nullptr) return MBID_ERROR;
    return OnGui([&]() -> unsigned long {
        // The owner is preferred to the parent, and the box is attached to its top-level window;
        // with neither widget it stands alone.
        QWidget* near = WidgetOf(owner != 0 ? owner : parent);
        QMessageBox box(IconOf(style), QString::fromUtf8(title != nullptr ? title : ""),
                        QString::fromUtf8(text != nullptr ? text : ""), QMessageBox::NoButton,
                        near != nullptr ? near->window() : nullptr);
        Buttons buttons = ButtonsOf(style);
        for (auto& [button, answer] : buttons) box.addButton(button);
        box.setDefaultButton(buttons.front().first);
        box.setEscapeButton(buttons.back().first);
        // Blocks the caller in a nested event loop, so other windows can still get messages before
        // the answer is known.
        box.exec();
        QAbstractButton* pressed = box.clickedButton();
        for (auto& [button, answer] : buttons)
            if (pressed == box.button(button)) return answer;
        // Reached when no listed button was pressed; it gives the same answer as the escape
        // button.
        return buttons.back().second;
    });
}

}  // namespace winlib
