// The dialing directory as a modal dialog (template 22 of the program): the
// entries in a list with their name, address and last call; Call (Enter, a
// double click) calls the selected one and closes the dialog, Add... (Ins)
// and Edit... (F4) open the entry's form, Delete (Del) deletes it once the
// user has said yes, Close (Esc) closes. A line under the list says what
// the host left out of the file and how the last request went. The dialog
// sends nothing itself: its owner's requests do, and the owner hands it the
// host's answers and each new list.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tterm/host_link/phonebook_list.h"
#include "tterm/pm/template_dialog.h"

class PhonebookForm;
class QWidget;

class PhonebookDialog {
public:
    // Each false, with why, when the request could not be sent.
    struct Requests {
        std::function<bool(const std::string& name, std::string& why)> call;
        std::function<bool(const std::string& name, std::string& why)> remove;
        // oldName empty: a new entry.
        std::function<bool(const std::string& oldName, const phonebook_records::EntryRecord& entry,
                           std::string& why)>
            save;
    };

    PhonebookDialog(winlib::HWND owner, QWidget* over, Requests requests);
    ~PhonebookDialog();
    bool Made() const { return dialog_.Made(); }
    winlib::HWND Window() const { return dialog_.Window(); }

    // Shows the list, the selection kept on the entry of the same name.
    void Fill(const PhonebookList& list);
    // A TM_PHONEBOOK_DONE: to the open form when it is its save's answer,
    // else on the dialog's line.
    void Answer(std::uint32_t request, bool done, const std::string& line);
    // Until Close, Esc or a call.
    void Run();

    // What the list shows, row by row: name, address, last call.
    std::vector<std::vector<std::string>> Rows() const;

private:
    // A row of the container, and the texts its columns point at.
    struct Row;
    winlib::MRESULT Handle(winlib::MessageStruct& message, char& passOn);
    void AddColumns();
    void AddKeys();
    const phonebook_records::EntryRecord* Selected() const;
    void Select(const std::string& name);
    void Call();
    void Edit(const phonebook_records::EntryRecord* entry);
    void Delete();
    void Tell(const std::string& line);
    winlib::HWND Container() const;

    Requests requests_;
    PhonebookList list_;
    std::deque<std::array<std::string, 3>> texts_;  // each row's texts, where its columns point
    PhonebookForm* form_ = nullptr;                 // open over the dialog
    bool finished_ = false;
    TemplateDialog dialog_;
};
