#include "tterm/pm/serial_settings_dialog.h"

#include "tterm/pm/dialog_placement.h"
#include "window/window.h"

namespace {

constexpr unsigned long kTemplate = 21;
constexpr unsigned long kField = 101;

class SerialSettingsDialog {
public:
    explicit SerialSettingsDialog(winlib::HWND owner)
        : handler_([this](winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn) {
              return Handle(message, passOn);
          }),
          window_(&handler_, 0, kTemplate, owner) {}

    winlib::HWND Window() const { return window_.Window(); }
    std::optional<std::string> Run() {
        if (winlib::ProcessDialog(Window()) != winlib::DID_OK) return std::nullopt;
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
            typed_ = winlib::QueryWindowText(winlib::WindowFromId(Window(), kField));
            if (typed_.find_first_not_of(' ') == std::string::npos) {
                winlib::Beep(0, 0);
                return 0;
            }
        }
        if (id == winlib::DID_OK || id == winlib::DID_CANCEL) winlib::DismissDialog(Window(), id);
        return 0;
    }

    std::string typed_;
    winlib::WinEventHandler handler_;
    winlib::BaseWindow window_;
};

}  // namespace

std::optional<std::string> AskSerialSettings(winlib::HWND owner, QWidget* over) {
    SerialSettingsDialog dialog(owner);
    if (dialog.Window() == 0) return std::nullopt;
    CentreOver(dialog.Window(), over);
    return dialog.Run();
}
