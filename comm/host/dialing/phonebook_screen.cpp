/*
 * Runs the directory's interactive list: RunPhonebookScreen reads the tags, Screen::Run loops over
 * drawing and keys, and the names to call are written back to the same file. Each round rebuilds
 * the filtered view from book_, draws it and handles one key. Adding, editing and deleting go
 * through Write, which reloads book_ after a success. The view holds pointers into book_, so it
 * must not be used after a reload. Draw also brings selected_ into range, so it has to run before
 * a key uses that index.
 */
#include "host/dialing/phonebook_screen.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "charset/scan_codes.h"
#include "host/dialing/phonebook.h"
#include "vio/cell_canvas.h"
#include "vio/choice_menu.h"
#include "vio/bottom_line_prompt.h"
#include "vio/vio.h"

namespace host {

namespace {

constexpr unsigned kListLayer = 0, kPromptLayer = 1;
constexpr unsigned char kListAttribute = 0x1F, kSelectedAttribute = 0x70, kPromptAttribute = 0x70;

// A line typed on the bottom line, starting as `value`; nothing on Esc.
std::optional<std::string> Ask(const std::string& label, const std::string& value) {
    return AskOnBottomLine({label, value, "", kPromptLayer, kPromptAttribute});
}

// The entry's form: one field after the other on the bottom line, each
// starting as it is; nothing when the user backs out.
std::optional<PhonebookEntry> Form(PhonebookEntry entry) {
    // The order matters: the line is asked before the two modem fields, which are shown or skipped
    // by what was just typed. Fields that are not asked here, such as speed, framing and the call
    // history, keep the values `entry` came with.
    struct Field {
        const char* label;
        std::string PhonebookEntry::*member;
        bool modemOnly;
    };
    const Field fields[] = {
        {"Name: ", &PhonebookEntry::name, false},
        {"Line (telnet, tcp, serial, modem, program): ", &PhonebookEntry::line, false},
        {"Address (HOST:PORT, device, or program and arguments): ", &PhonebookEntry::address, false},
        {"Modem (a record of the modem list): ", &PhonebookEntry::modem, true},
        {"Number to dial: ", &PhonebookEntry::number, true},
        {"Terminal (empty: the default): ", &PhonebookEntry::terminal, false},
        {"Character set (cp437, utf-8; empty: the line's): ", &PhonebookEntry::charset, false},
        {"Login script (empty: none): ", &PhonebookEntry::script, false},
        {"Its arguments: ", &PhonebookEntry::scriptArguments, false},
        {"Download directory (empty: the default): ", &PhonebookEntry::downloadDir, false},
        {"Notes: ", &PhonebookEntry::notes, false},
    };
    for (const Field& field : fields) {
        if (field.modemOnly && entry.line != "modem") continue;
        std::optional<std::string> typed = Ask(field.label, entry.*field.member);
        if (!typed) return std::nullopt;
        entry.*field.member = *typed;
    }
    return entry;
}

// Looks at the first character only, so "yes" agrees as "y" does; Esc, an empty line or anything
// else counts as no.
bool Confirm(const std::string& question) {
    std::optional<std::string> answer = Ask(question + " (y/n) ", "");
    return answer && !answer->empty() && (answer->front() == 'y' || answer->front() == 'Y');
}

class Screen {
public:
    Screen(std::string path, std::set<std::string> tagged) : path_(std::move(path)), tagged_(std::move(tagged)) {}

    // The entries to call; empty when the user quit.
    std::vector<std::string> Run() {
        Reload();
        for (;;) {
            // Rebuilt each round because Reload replaces book_.entries, which would leave the old
            // pointers dangling.
            std::vector<const PhonebookEntry*> shown = Shown();
            Draw(shown);
            KBDKEYINFO key = NextKeyPress();
            const char c = key.chChar;
            // While no filter is typed, q, Q and e are commands; afterwards they are letters of
            // the filter. With "b" typed, e makes it "be" instead of opening the form. A capital E
            // begins a filter, and so does e when there is no entry to edit.
            const bool bare = filter_.empty();
            if (key.chScan == scan::Enter) {
                // Tags win over the selection, even when the filter hides the tagged entries. They
                // are returned in the set's sorted order, not in the order they were tagged.
                if (!tagged_.empty()) return {tagged_.begin(), tagged_.end()};
                if (!shown.empty()) return {shown[selected_]->name};
            } else if (key.chScan == scan::Esc) {
                if (bare) return {};
                filter_.clear();
                selected_ = 0;
            } else if (bare && (c == 'q' || c == 'Q')) {
                return {};
            } else if (key.chScan == scan::Insert) {
                Edit(std::nullopt);
            } else if (!shown.empty() && (key.chScan == scan::F1 + 3 || (bare && c == 'e'))) {
                // The entry is passed by value, so Edit still has its old name and fields when the
                // save reloads book_.
                Edit(*shown[selected_]);
            } else if (!shown.empty() && key.chScan == scan::Delete) {
                if (Confirm("Delete " + shown[selected_]->name + "?")) Write([&](std::string& error) {
                    return DeleteEntry(path_, shown[selected_]->name, error);
                });
            } else if (!shown.empty() && c == ' ') {
                const std::string& name = shown[selected_]->name;
                if (!tagged_.erase(name)) tagged_.insert(name);
            } else if (key.chScan == scan::Backspace) {
                if (!filter_.empty()) filter_.pop_back();
                // The list under the selection changes with the filter, so the old index would
                // point at an unrelated entry.
                selected_ = 0;
            } else if (static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7F) {
                filter_ += c;
                selected_ = 0;
            } else if (!shown.empty()) {
                Move(key, shown.size());
            }
        }
    }
    const std::set<std::string>& Tagged() const { return tagged_; }

private:
    // Clears the last notice, so a refused save or delete stays on show until a later reload. Tags
    // whose name is no longer loaded are dropped; renaming a tagged entry therefore loses its tag.
    void Reload() {
        book_ = LoadPhonebook(path_);
        notice_.clear();
        for (const std::string& problem : book_.problems) notice_ += (notice_.empty() ? "" : "; ") + problem;
        std::erase_if(tagged_, [&](const std::string& name) {
            return std::none_of(book_.entries.begin(), book_.entries.end(), [&](const PhonebookEntry& e) { return e.name == name; });
        });
    }
    std::vector<const PhonebookEntry*> Shown() const {
        std::vector<const PhonebookEntry*> shown;
        auto lower = [](std::string s) {
            for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        };
        // An empty filter is found in any text, so it shows the whole directory. Case is ignored
        // on both sides.
        for (const PhonebookEntry& entry : book_.entries)
            if (lower(entry.name + " " + ShownAddress(entry)).find(lower(filter_)) != std::string::npos) shown.push_back(&entry);
        return shown;
    }
    void Draw(const std::vector<const PhonebookEntry*>& shown) {
        unsigned rows = 0, columns = 0;
        VioGetSize(&rows, &columns);
        std::vector<std::string> lines;
        // Name, address and last call in columns; a long address is cut to fit.
        const std::size_t width = columns > 6 ? columns - 6 : 1;
        const std::size_t nameWidth = 20, lastWidth = 27;
        // On 80 columns width is 74, which leaves 74 - 20 - 27 - 5 = 22 for the address. A
        // 30-character address then shows its first 20 characters and "..". Where the width is 59
        // or less the address gets 10, and the finished line is cut to the width.
        const std::size_t addressWidth = width > nameWidth + lastWidth + 12 ? width - nameWidth - lastWidth - 5 : 10;
        auto column = [](std::string text, std::size_t size) {
            if (text.size() > size) text = text.substr(0, size > 2 ? size - 2 : size) + "..";
            text.resize(size, ' ');
            return text;
        };
        for (const PhonebookEntry* e : shown) {
            std::string line = (tagged_.count(e->name) ? "* " : "  ") + column(e->name, nameWidth) + " " +
                               column(ShownAddress(*e), addressWidth) + " " +
                               (e->lastCall.empty() ? "never called" : e->lastCall + "  " + std::to_string(e->calls) + " calls");
            lines.push_back(line.substr(0, width));
        }
        if (lines.empty()) lines.push_back(book_.entries.empty() ? "  (no entries yet: Ins adds one)" : "  (none matches)");
        // The placeholder line above keeps `lines` from being empty, so size() - 1 cannot wrap
        // round. After the last of five entries is deleted, selected_ goes from 4 to 3.
        selected_ = std::min(selected_, lines.size() - 1);
        ChoiceMenu menu(lines, selected_);
        const std::string title = "Dialing directory" + (filter_.empty() ? "" : " - " + filter_);
        CellCanvas drawn = menu.Draw(title, "Enter calls  Space tags  Ins adds  F4 edits  Del deletes  q quits",
                                     rows > 3 ? rows - 3 : rows, kListAttribute, kSelectedAttribute);
        VioShowOverlay(kListLayer, drawn.Overlay(VioPlace::Centre));
        if (!notice_.empty()) VioShowNotice(notice_.c_str());
    }
    void Move(const KBDKEYINFO& key, std::size_t count) {
        // The menu is used here just to turn a key into a new index, so blank lines of the right
        // number will do.
        std::vector<std::string> names(count, "");
        ChoiceMenu menu(names, selected_);
        menu.Key(key);
        selected_ = menu.Selected();
    }
    // `change` returns false with its reason in `error`. The book is then left as loaded and the
    // reason becomes the notice; reloading at that point would wipe it.
    template <class Change>
    void Write(Change change) {
        std::string error;
        if (!change(error)) {
            notice_ = error;
            return;
        }
        Reload();
    }
    void Edit(std::optional<PhonebookEntry> existing) {
        PhonebookEntry start = existing.value_or(PhonebookEntry{});
        std::optional<PhonebookEntry> edited = Form(start);
        if (!edited) return;
        if (std::string why = EntryProblem(*edited); !why.empty()) {
            notice_ = "Not saved: " + why;
            return;
        }
        // An empty old name tells SaveEntry that the entry is new; otherwise it names the one
        // being changed or renamed.
        const std::string oldName = existing ? existing->name : "";
        Write([&](std::string& error) { return SaveEntry(path_, *edited, oldName, error); });
    }

    std::string path_;
    Phonebook book_;
    std::set<std::string> tagged_;
    std::string filter_;
    std::string notice_;
    std::size_t selected_ = 0;
};

}  // namespace

// Uses choiceFile both ways, so the input stream is closed by its own block before the file is
// truncated for output. "tagged My Board" gives the name "My Board", seven characters being the
// prefix; other lines are ignored, and a file that cannot be read means no tags. Tags are written
// back after a call as well as after quitting. The result is 1 when the output cannot be opened.
int RunPhonebookScreen(const std::string& phonebookPath, const std::string& choiceFile) {
    std::set<std::string> tagged;
    {
        std::ifstream in(choiceFile);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("tagged ", 0) == 0) tagged.insert(line.substr(7));
    }
    Screen screen(phonebookPath, std::move(tagged));
    std::vector<std::string> calls = screen.Run();
    VioEnd();
    std::ofstream out(choiceFile, std::ios::trunc);
    for (const std::string& name : calls) out << "call " << name << "\n";
    for (const std::string& name : screen.Tagged()) out << "tagged " << name << "\n";
    return out ? 0 : 1;
}

}  // namespace host
