/*
 * Lets the user edit one directory entry and passes the result to a save function. The constructor
 * fills the controls from the entry and Submit reads them back, both through kFields. A save that
 * was sent leaves the form open with waiting_ set until Answer closes it on success, or shows the
 * reason and allows another try.
 */
#include "tterm/pm/phonebook_form.h"

namespace {

constexpr unsigned long kTemplate = 23;
constexpr unsigned long kName = 300;
constexpr unsigned long kMessage = 102;

// The form's fields after the name: phonebook.ini's key and the entry field.
struct Field {
    const char* key;
    unsigned long id;
};
// A row here is enough for a field to be both loaded and saved, provided the dialog template has
// an entry field with that id.
constexpr Field kFields[] = {
    {"Line", 301},    {"Address", 302}, {"Speed", 303},           {"Framing", 304},
    {"Flow", 305},    {"Modem", 306},   {"Number", 307},          {"Terminal", 308},
    {"Charset", 309}, {"Script", 310},  {"ScriptArguments", 311}, {"DownloadDir", 312},
    {"Notes", 313},
};

constexpr const char* kHint =
    "Line: telnet, tcp, serial, modem or program. Address: HOST:PORT, the device, or the program "
    "and its arguments. Empty fields take kaltrix's defaults.";

}  // namespace

PhonebookForm::PhonebookForm(winlib::HWND owner, QWidget* over, const phonebook_records::EntryRecord& start,
                             Save save)
    : save_(std::move(save)), dialog_(kTemplate, owner, over) {
    if (!Made()) return;
    dialog_.onMessage = [this](winlib::MessageStruct& message, char& passOn) {
        return Handle(message, passOn);
    };
    winlib::SetWindowText(dialog_.Control(kName), start.name.c_str());
    for (const Field& field : kFields) {
        std::string value = start.Value(field.key);
        // Only a new entry, one without a name, gets this default; an existing entry with an empty
        // Line keeps it empty.
        if (start.name.empty() && value.empty() && std::string(field.key) == "Line") value = "telnet";
        winlib::SetWindowText(dialog_.Control(field.id), value.c_str());
    }
    Tell(kHint);
}

// True only after a save was confirmed, since Answer is what dismisses with DID_OK. Cancelling
// gives false.
bool PhonebookForm::Run() { return Made() && dialog_.Run() == winlib::DID_OK; }

void PhonebookForm::Answer(bool done, const std::string& line) {
    // An answer that no save here is waiting for must not close the form.
    if (!waiting_) return;
    waiting_ = false;
    if (done)
        dialog_.Dismiss(winlib::DID_OK);
    else
        Tell(line);
}

winlib::MRESULT PhonebookForm::Handle(winlib::MessageStruct& message, char& passOn) {
    if (message.msg != winlib::WM_COMMAND) {
        passOn = winlib::PassOnNext | winlib::PassOnDefault;
        return 0;
    }
    const unsigned long id = winlib::LowUShort(message.mp1);
    if (id == winlib::DID_OK) Submit();
    // Cancel works even while a save is pending, and nothing here takes that save back.
    if (id == winlib::DID_CANCEL) dialog_.Dismiss(id);
    return 0;
}

void PhonebookForm::Submit() {
    // One save at a time: the host answers each.
    if (waiting_) return;
    // Built afresh from the controls, so it holds the name and the keys of kFields, empty ones
    // included, but no others the original entry had, such as LastCall.
    phonebook_records::EntryRecord entry;
    entry.name = winlib::QueryWindowText(dialog_.Control(kName));
    if (entry.name.empty()) return Tell("An entry needs a name.");
    for (const Field& field : kFields)
        entry.keys.emplace_back(field.key, winlib::QueryWindowText(dialog_.Control(field.id)));
    std::string why;
    // waiting_ is set only after the request went out; otherwise a refused one would block every
    // later attempt, as no answer would come to clear it.
    if (!save_(entry, why)) return Tell(why);
    waiting_ = true;
    Tell("Saving " + entry.name + "...");
}

void PhonebookForm::Tell(const std::string& line) {
    winlib::SetWindowText(dialog_.Control(kMessage), line.c_str());
}
