/*
 * Runs a modal dialog with one entry field and returns the text typed there. The callback copies
 * the field's text while the window still stands, so the result can be read once the modal loop
 * has ended.
 */
#include "tterm/pm/serial_settings_dialog.h"

#include "tterm/pm/template_dialog.h"

namespace {

constexpr unsigned long kTemplate = 21;
constexpr unsigned long kField = 101;

class SerialSettingsDialog {
public:
    SerialSettingsDialog(winlib::HWND owner, QWidget* over) : dialog_(kTemplate, owner, over) {
        dialog_.onMessage = [this](winlib::MessageStruct& message, char& passOn) {
            return Handle(message, passOn);
        };
    }

    bool Made() const { return dialog_.Made(); }
    std::optional<std::string> Run() {
        if (dialog_.Run() != winlib::DID_OK) return std::nullopt;
        return typed_;
    }

private:
    winlib::MRESULT Handle(winlib::MessageStruct& message, char& passOn) {
        if (message.msg != winlib::WM_COMMAND) {
            passOn = winlib::PassOnNext | winlib::PassOnDefault;
            return 0;
        }
        const unsigned long id = winlib::LowUShort(message.mp1);
        if (id == winlib::DID_OK) {
            typed_ = winlib::QueryWindowText(dialog_.Control(kField));
            // Holds for an empty field and for spaces alone: the dialog beeps and stays open.
            // Spaces around other text are kept.
            if (typed_.find_first_not_of(' ') == std::string::npos) {
                winlib::Beep(0, 0);
                return 0;
            }
        }
        // Other commands stop here, since default processing would dismiss the dialog on them.
        if (id == winlib::DID_OK || id == winlib::DID_CANCEL) dialog_.Dismiss(id);
        return 0;
    }

    // Declared before dialog_ and so destroyed after it, as the dialog's callback writes here.
    std::string typed_;
    TemplateDialog dialog_;
};

}  // namespace

std::optional<std::string> AskSerialSettings(winlib::HWND owner, QWidget* over) {
    SerialSettingsDialog dialog(owner, over);
    if (!dialog.Made()) return std::nullopt;
    return dialog.Run();
}
