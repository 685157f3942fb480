// PMTerm's "Dialing Directory...": the directory is the host's (its file as
// the session's profile names it, read and written there with the trust
// rule), so the window asks for the list and opens the dialog when it comes;
// the dialog's saves, deletes and calls go to the host, whose answers come
// back to it, and a call's news go to the status bar as well. A call is a
// kaltrix of its own that the host starts from its own executable: the
// terminal runs no program.
#include <QApplication>
#include <QMessageBox>

#include "shared/term_messages.h"
#include "tterm/pm/phonebook_dialog.h"
#include "tterm/pm/pm_term.h"

namespace {

constexpr const char* kNoHost =
    "The dialing directory is kaltrix's, and this window has no connection to it.";

std::vector<PipeMessage> NamedRequest(std::uint32_t code, const std::string& name) {
    const std::size_t length = std::min(name.size(), PipeMessage::DataSize - 1);
    return {PipeMessage::Long(code, 0, 0, name.data(), length)};
}

}  // namespace

void PMTerm::AskForPhonebook() {
    if (phonebookDialog_ != nullptr || phonebookWanted_) return QApplication::beep();
    if (!SendRecord(PipeMessage::Short(TM_QUERY_PHONEBOOK)))
        return (void)QMessageBox::information(FrameWindow(), QString::fromStdString(windowName_),
                                              QString::fromLatin1(kNoHost));
    phonebookWanted_ = true;
}

bool PMTerm::SendPhonebookRequest(const std::vector<PipeMessage>& records) { return SendRecords(records); }

void PMTerm::PhonebookArrived(const PhonebookList& list) {
    if (phonebookDialog_ != nullptr) return phonebookDialog_->Fill(list);
    if (!phonebookWanted_ || closing_) return;
    phonebookWanted_ = false;
    auto send = [this](const std::vector<PipeMessage>& records, std::string& why) {
        if (SendPhonebookRequest(records)) return true;
        why = "kaltrix has gone: nothing was sent";
        return false;
    };
    PhonebookDialog::Requests requests{
        [send](const std::string& name, std::string& why) {
            return send(NamedRequest(TM_CALL_PHONEBOOK_ENTRY, name), why);
        },
        [send](const std::string& name, std::string& why) {
            return send(NamedRequest(TM_DELETE_PHONEBOOK_ENTRY, name), why);
        },
        [send](const std::string& oldName, const phonebook_records::EntryRecord& entry, std::string& why) {
            return send(entry.SavePieces(oldName), why);
        }};
    PhonebookDialog dialog(frameHandle_, FrameWindow(), requests);
    if (!dialog.Made()) return;
    dialog.Fill(list);
    phonebookDialog_ = &dialog;
    dialog.Run();
    phonebookDialog_ = nullptr;
}

void PMTerm::PhonebookAnswered(std::uint32_t request, bool done, const std::string& line) {
    if (phonebookDialog_ != nullptr) phonebookDialog_->Answer(request, done, line);
    // A call's news stay on the status bar, where they are seen after the dialog has closed.
    if (request == TM_CALL_PHONEBOOK_ENTRY || phonebookDialog_ == nullptr) ShowStatusText(line);
}
