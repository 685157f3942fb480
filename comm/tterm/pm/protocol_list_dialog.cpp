#include "tterm/pm/protocol_list_dialog.h"

#include "tterm/pm/dialog_placement.h"
#include "window/window.h"

namespace {

constexpr unsigned long kTemplate = 20;
constexpr unsigned long kList = 101;

// The dialog and what became of it. The handler comes first: the window's
// first messages reach it while the window part is made.
class ProtocolListDialog {
public:
    explicit ProtocolListDialog(winlib::HWND owner)
        : handler_([this](winlib::WinEventHandler&, winlib::MessageStruct& message, char& passOn) {
              return Handle(message, passOn);
          }),
          window_(&handler_, 0, kTemplate, owner) {}

    winlib::HWND Window() const { return window_.Window(); }
    // Run once the list is filled: the button pressed.
    unsigned long Run() { return winlib::ProcessDialog(Window()); }

private:
    winlib::MRESULT Handle(winlib::MessageStruct& message, char& passOn) {
        if (message.msg == winlib::WM_COMMAND) return Finish(winlib::LowUShort(message.mp1));
        if (message.msg == winlib::WM_CONTROL && winlib::LowUShort(message.mp1) == kList &&
            winlib::HighUShort(message.mp1) == winlib::LN_ENTER)
            return Finish(winlib::DID_OK);
        passOn = winlib::PassOnNext | winlib::PassOnDefault;
        return 0;
    }
    // Enter reaches the dialog both as the list's LN_ENTER and as the
    // default button: the first one ends it.
    winlib::MRESULT Finish(unsigned long result) {
        if (!finished_) winlib::DismissDialog(Window(), result);
        finished_ = true;
        return 0;
    }

    bool finished_ = false;
    winlib::WinEventHandler handler_;
    winlib::BaseWindow window_;
};

}  // namespace

std::optional<std::size_t> ChooseProtocol(const ProtocolOffer& offer, const char* title, winlib::HWND owner,
                                          QWidget* over) {
    ProtocolListDialog dialog(owner);
    const winlib::HWND window = dialog.Window();
    if (window == 0 || offer.protocols.empty()) return std::nullopt;
    winlib::SetWindowText(window, title);
    const winlib::HWND list = winlib::WindowFromId(window, kList);
    for (const OfferedProtocol& protocol : offer.protocols)
        winlib::SendMsg(list, winlib::LM_INSERTITEM, winlib::LIT_END,
                        winlib::ParamFromPointer(protocol.name.c_str()));
    winlib::SendMsg(list, winlib::LM_SELECTITEM, static_cast<winlib::MPARAM>(offer.DefaultIndex()), 1);
    CentreOver(window, over);
    if (dialog.Run() != winlib::DID_OK) return std::nullopt;
    const winlib::MRESULT selected = winlib::SendMsg(list, winlib::LM_QUERYSELECTION, 0, 0);
    if (selected < 0 || static_cast<std::size_t>(selected) >= offer.protocols.size()) return std::nullopt;
    return static_cast<std::size_t>(selected);
}
