// One entry of the dialing directory in a form (template 23 of the
// program): its name and the keys a user sets (Line, Address, Speed,
// Framing, Flow, Modem, Number, Terminal, Charset, Script, ScriptArguments,
// DownloadDir, Notes). OK hands the entry to `save`, which asks the host; the
// form stays open with what was typed until the host's answer says it was
// saved, and shows the host's reason when it was not. Esc or Cancel backs
// out and sends nothing.
#pragma once

#include <functional>
#include <string>

#include "shared/phonebook_records.h"
#include "tterm/pm/template_dialog.h"

class QWidget;

class PhonebookForm {
public:
    // False from `save`: the request could not be sent, and `why` says so.
    using Save = std::function<bool(const phonebook_records::EntryRecord& entry, std::string& why)>;

    PhonebookForm(winlib::HWND owner, QWidget* over, const phonebook_records::EntryRecord& start, Save save);
    bool Made() const { return dialog_.Made(); }
    winlib::HWND Window() const { return dialog_.Window(); }
    // The host's answer to the form's save.
    void Answer(bool done, const std::string& line);
    // True once the entry was saved.
    bool Run();

private:
    winlib::MRESULT Handle(winlib::MessageStruct& message, char& passOn);
    void Submit();
    void Tell(const std::string& line);

    Save save_;
    bool waiting_ = false;  // a save was sent, its answer not yet here
    TemplateDialog dialog_;
};
