/*
 * Runs the directory list as a modal dialog and turns its commands into calls of the owner's
 * request functions. Fill copies a new list and builds one container row per entry, whose columns
 * point into texts_. Buttons, shortcuts and list events all arrive in Handle, and the commands on
 * an existing entry find it through Selected. A request that was sent is not yet done: its outcome
 * comes back through Answer, which also serves an open entry form.
 */
#include "tterm/pm/phonebook_dialog.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <cstddef>

#include "tterm/pm/phonebook_form.h"

namespace {

constexpr unsigned long kTemplate = 22;
constexpr unsigned long kList = 101;
constexpr unsigned long kMessage = 102;
constexpr unsigned short kAdd = 103, kEdit = 104, kDelete = 105;
// Posted as the dialog opens: a hidden list takes no focus.
constexpr unsigned long kFocusList = winlib::WM_USER + 1;

// Puts together the parts that are present: Calls of 3 and a LastResult of "busy" give the time,
// then " (3 calls): busy". Without a time the answer is "never", whatever the other values hold.
std::string LastCall(const phonebook_records::EntryRecord& entry) {
    const std::string when = entry.Value("LastCall");
    if (when.empty()) return "never";
    const std::string calls = entry.Value("Calls");
    const std::string result = entry.Value("LastResult");
    std::string text = when;
    if (!calls.empty()) text += " (" + calls + (calls == "1" ? " call)" : " calls)");
    if (!result.empty()) text += ": " + result;
    return text;
}

}  // namespace

// The container knows only the MiniRecord, and the pointers it hands back are taken as Row
// pointers, so core must stay the first member. The text pointers own nothing; the strings belong
// to texts_.
struct PhonebookDialog::Row {
    winlib::MiniRecord core;
    char* name;
    char* address;
    char* lastCall;
    unsigned long index;  // in list_.entries
};

PhonebookDialog::PhonebookDialog(winlib::HWND owner, QWidget* over, Requests requests)
    : requests_(std::move(requests)), dialog_(kTemplate, owner, over) {
    // Without a window there is nothing to set up, and Run returns at once for the same reason.
    if (!Made()) return;
    dialog_.onMessage = [this](winlib::MessageStruct& message, char& passOn) {
        return Handle(message, passOn);
    };
    AddColumns();
    AddKeys();
}

// Members are destroyed in reverse order, so dialog_, declared last, goes before list_ and texts_,
// which its rows and handler use.
PhonebookDialog::~PhonebookDialog() = default;

winlib::HWND PhonebookDialog::Container() const { return dialog_.Control(kList); }

void PhonebookDialog::AddColumns() {
    using namespace winlib;
    // Asks for a chain of three column descriptions. The same 3 stands in the loop and in the
    // insert below, and all must change together with Row's columns.
    auto* fields = PointerFromParam<FieldInfo>(SendMsg(Container(), CM_ALLOCDETAILFIELDINFO, 3));
    if (fields == nullptr) return;
    const char* titles[] = {"Name", "Address", "Last call"};
    const unsigned long offsets[] = {offsetof(Row, name), offsetof(Row, address), offsetof(Row, lastCall)};
    FieldInfo* field = fields;
    for (int i = 0; i < 3 && field != nullptr; ++i, field = field->pNextFieldInfo) {
        field->pTitleData = titles[i];
        field->flData = CFA_STRING;
        // The container finds a column's text through this offset, reading the char pointer stored
        // there in each record.
        field->offStruct = offsets[i];
    }
    FieldInfoInsert where{sizeof(FieldInfoInsert), CMA_FIELD_END, 1, 3};
    SendMsg(Container(), CM_INSERTDETAILFIELDINFO, ParamFromPointer(fields), ParamFromPointer(&where));
}

// The keys of the text-mode directory: Ins adds, F4 edits, Del deletes.
void PhonebookDialog::AddKeys() {
    QWidget* widget = winlib::WindowWidget(Window());
    const winlib::HWND dialog = Window();
    for (auto [key, command] :
         {std::pair{Qt::Key_Insert, kAdd}, {Qt::Key_F4, kEdit}, {Qt::Key_Delete, kDelete}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), widget);
        // Posts the command the matching button would send, so keys and buttons share one path
        // through Handle, and the work starts from the message loop rather than inside the
        // shortcut's signal. The widget owns the shortcut.
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [dialog, command] {
            winlib::PostMsg(dialog, winlib::WM_COMMAND, winlib::MakeParam(command, 0),
                            winlib::MakeParam(winlib::CMDSRC_OTHER, 0));
        });
    }
}

void PhonebookDialog::Fill(const PhonebookList& list) {
    using namespace winlib;
    // The selected entry points into list_, so its name is copied before the list is replaced.
    const phonebook_records::EntryRecord* selected = Selected();
    const std::string keep = selected != nullptr ? selected->name : "";
    // The old rows go before texts_ is cleared, because their columns point into those strings.
    SendMsg(Container(), CM_REMOVERECORD, 0, MakeParam(0, CMA_FREE | CMA_INVALIDATE));
    list_ = list;
    texts_.clear();
    for (std::size_t i = 0; i < list_.entries.size(); ++i) {
        const phonebook_records::EntryRecord& entry = list_.entries[i];
        auto* row =
            PointerFromParam<Row>(SendMsg(Container(), CM_ALLOCRECORD, sizeof(Row) - sizeof(MiniRecord), 1));
        if (row == nullptr) break;
        // A deque does not move its elements when it grows at the end, so the pointers taken from
        // earlier rows stay valid. In a vector, growth could move short strings and leave the
        // columns dangling.
        auto& texts =
            texts_.emplace_back(std::array<std::string, 3>{entry.name, entry.shownAddress, LastCall(entry)});
        row->core.pszIcon = texts[0].data();
        row->name = texts[0].data();
        row->address = texts[1].data();
        row->lastCall = texts[2].data();
        row->index = i;
        RecordInsert where{sizeof(RecordInsert), CMA_END, nullptr, 1, 0, 1};
        SendMsg(Container(), CM_INSERTRECORD, ParamFromPointer(&row->core), ParamFromPointer(&where));
    }
    // When the kept name is gone, or nothing was selected, this falls back to the first row.
    Select(keep);
    std::string line;
    // Problems take the place of the entry count, joined with "; ".
    for (const std::string& problem : list_.problems) line += (line.empty() ? "" : "; ") + problem;
    if (line.empty())
        line = list_.entries.empty()
                   ? "No entries yet in " + list_.path + ": Add... makes one."
                   : std::to_string(list_.entries.size()) +
                         (list_.entries.size() == 1 ? " entry in " : " entries in ") + list_.path;
    Tell(line);
}

std::vector<std::vector<std::string>> PhonebookDialog::Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& texts : texts_) rows.emplace_back(texts.begin(), texts.end());
    return rows;
}

// Returns null when no row is selected. The pointer leads into list_ and is invalid after the next
// Fill, so Edit and Delete copy what they need before they open another window.
const phonebook_records::EntryRecord* PhonebookDialog::Selected() const {
    using namespace winlib;
    auto* row = PointerFromParam<Row>(
        SendMsg(Container(), CM_QUERYRECORDEMPHASIS, ParamFromPointer(CMA_FIRST), CRA_SELECTED));
    if (row == nullptr || row->index >= list_.entries.size()) return nullptr;
    return &list_.entries[row->index];
}

// The entry of that name, else the first.
void PhonebookDialog::Select(const std::string& name) {
    using namespace winlib;
    // Holds the result as well as the fallback: the first row goes in, and a row with the wanted
    // name replaces it. It stays null for an empty list, and then nothing is marked.
    Row* first = nullptr;
    for (auto* row = PointerFromParam<Row>(
             SendMsg(Container(), CM_QUERYRECORD, 0, MakeParam(CMA_FIRST_FLAG, CMA_ITEMORDER)));
         row != nullptr;
         row = PointerFromParam<Row>(SendMsg(Container(), CM_QUERYRECORD, ParamFromPointer(&row->core),
                                             MakeParam(CMA_NEXT, CMA_ITEMORDER)))) {
        if (first == nullptr) first = row;
        if (list_.entries[row->index].name == name) {
            first = row;
            break;
        }
    }
    if (first == nullptr) return;
    SendMsg(Container(), CM_SETRECORDEMPHASIS, ParamFromPointer(&first->core),
            MakeParam(1, CRA_SELECTED | CRA_CURSORED));
}

void PhonebookDialog::Run() {
    if (!Made()) return;
    // The arrow keys move in the list from the start.
    winlib::PostMsg(Window(), kFocusList);
    dialog_.Run();
}

winlib::MRESULT PhonebookDialog::Handle(winlib::MessageStruct& message, char& passOn) {
    using namespace winlib;
    if (message.msg == WM_CONTROL && LowUShort(message.mp1) == kList && HighUShort(message.mp1) == CN_ENTER) {
        Call();
        return 0;
    }
    if (message.msg == kFocusList) {
        SetFocus(Container());
        return 0;
    }
    if (message.msg != WM_COMMAND) {
        // Messages not handled here must ask for further processing, or the dialog would lose its
        // default behaviour. The commands below leave passOn as it came.
        passOn = PassOnNext | PassOnDefault;
        return 0;
    }
    switch (LowUShort(message.mp1)) {
        case DID_OK:
            Call();
            break;
        case kAdd:
            Edit(nullptr);
            break;
        case kEdit:
            // The test for a selection matters because Edit takes a null entry as a request for a
            // new one.
            if (const phonebook_records::EntryRecord* entry = Selected()) Edit(entry);
            break;
        case kDelete:
            Delete();
            break;
        case DID_CANCEL:
            // Once a call has dismissed the dialog, a cancel still in the queue must not dismiss
            // it again.
            if (!finished_) dialog_.Dismiss(DID_CANCEL);
            finished_ = true;
            break;
        default:
            break;
    }
    return 0;
}

// Enter reaches the dialog both as the list's CN_ENTER and as the default
// button: the first one calls.
void PhonebookDialog::Call() {
    const phonebook_records::EntryRecord* entry = Selected();
    // After a successful call finished_ makes the second message of the same Enter do nothing. A
    // refused request leaves it false, so the dialog stays open with the reason on its line and
    // the user can try again.
    if (finished_ || entry == nullptr) return;
    std::string why;
    if (!requests_.call(entry->name, why)) return Tell(why);
    finished_ = true;
    dialog_.Dismiss(winlib::DID_OK);
}

void PhonebookDialog::Edit(const phonebook_records::EntryRecord* entry) {
    if (form_ != nullptr) return;
    // Works on a copy, since a new list may arrive through Fill while the form is open and replace
    // the entry.
    const phonebook_records::EntryRecord start = entry != nullptr ? *entry : phonebook_records::EntryRecord{};
    const std::string oldName = start.name;
    // The old name is captured by value, so the save can say which entry it replaces even when the
    // user has changed the name. It is empty for a new entry.
    PhonebookForm form(Window(), winlib::WindowWidget(Window()), start,
                       [this, oldName](const phonebook_records::EntryRecord& edited, std::string& why) {
                           return requests_.save(oldName, edited, why);
                       });
    if (!form.Made()) return;
    if (!oldName.empty()) winlib::SetWindowText(form.Window(), ("Directory Entry " + oldName).c_str());
    // The form lives on this stack frame, so the pointer is set only while it runs. Meanwhile it
    // lets Answer reach the form and keeps a second form or a deletion from starting.
    form_ = &form;
    form.Run();
    form_ = nullptr;
}

void PhonebookDialog::Delete() {
    const phonebook_records::EntryRecord* entry = Selected();
    if (entry == nullptr || form_ != nullptr) return;
    // The name is copied because the list may be replaced while the question is on the screen; the
    // request then goes by name, not by row.
    const std::string name = entry->name;
    const std::string text = "Delete the entry " + name + " from the dialing directory?";
    const std::string title = "Delete " + name;
    if (winlib::MessageBox(winlib::HWND_DESKTOP, Window(), text.c_str(), title.c_str(), 0,
                           winlib::MB_YESNO | winlib::MB_QUERY | winlib::MB_MOVEABLE) != winlib::MBID_YES)
        return;
    std::string why;
    // Only a failure to send is reported here; the result of the deletion itself arrives through
    // Answer.
    if (!requests_.remove(name, why)) Tell(why);
}

void PhonebookDialog::Answer(std::uint32_t request, bool done, const std::string& line) {
    // A save's answer goes to the open form as well, which closes or shows the reason. The
    // dialog's own line gets the text in either case.
    if (request == TM_SAVE_PHONEBOOK_ENTRY && form_ != nullptr) form_->Answer(done, line);
    Tell(line);
}

void PhonebookDialog::Tell(const std::string& line) {
    winlib::SetWindowText(dialog_.Control(kMessage), line.c_str());
}
