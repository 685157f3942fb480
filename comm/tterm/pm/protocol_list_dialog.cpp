/*
 * Lets the user pick one protocol of an offer from a list in a modal dialog and returns its index
 * in that offer, or nothing when the user backs out. ChooseProtocol fills the list before it runs
 * the dialog; the handler turns a button press or Enter on the list into the result that Run
 * returns.
 */
#include "tterm/pm/protocol_list_dialog.h"

#include "tterm/pm/template_dialog.h"

namespace {

constexpr unsigned long kTemplate = 20;
constexpr unsigned long kList = 101;

// The dialog and what became of it.
class ProtocolListDialog {
public:
    ProtocolListDialog(winlib::HWND owner, QWidget* over) : dialog_(kTemplate, owner, over) {
        // The handler captures this, so the object must stay where it was built while the dialog
        // lives.
        dialog_.onMessage = [this](winlib::MessageStruct& message, char& passOn) {
            return Handle(message, passOn);
        };
    }

    winlib::HWND Window() const { return dialog_.Window(); }
    // Run once the list is filled: the button pressed.
    unsigned long Run() { return dialog_.Run(); }

private:
    winlib::MRESULT Handle(winlib::MessageStruct& message, char& passOn) {
        // Each command ends the dialog with its own id as the result; ChooseProtocol takes DID_OK
        // alone as a choice.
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
        if (!finished_) dialog_.Dismiss(result);
        finished_ = true;
        return 0;
    }

    bool finished_ = false;
    TemplateDialog dialog_;
};

}  // namespace

std::optional<std::size_t> ChooseProtocol(const ProtocolOffer& offer, const char* title, winlib::HWND owner,
                                          QWidget* over) {
    ProtocolListDialog dialog(owner, over);
    const winlib::HWND window = dialog.Window();
    if (window == 0 || offer.protocols.empty()) return std::nullopt;
    winlib::SetWindowText(window, title);
    const winlib::HWND list = winlib::WindowFromId(window, kList);
    for (const OfferedProtocol& protocol : offer.protocols)
        winlib::SendMsg(list, winlib::LM_INSERTITEM, winlib::LIT_END,
                        winlib::ParamFromPointer(protocol.name.c_str()));
    // The default can be selected only now that the items are in the list.
    winlib::SendMsg(list, winlib::LM_SELECTITEM, static_cast<winlib::MPARAM>(offer.DefaultIndex()), 1);
    if (dialog.Run() != winlib::DID_OK) return std::nullopt;
    const winlib::MRESULT selected = winlib::SendMsg(list, winlib::LM_QUERYSELECTION, 0, 0);
    // Items were appended in the offer's order, so the list's position is the offer's index: with
    // three protocols 0 to 2 are returned, while a negative answer or 3 gives nothing.
    if (selected < 0 || static_cast<std::size_t>(selected) >= offer.protocols.size()) return std::nullopt;
    return static_cast<std::size_t>(selected);
}
