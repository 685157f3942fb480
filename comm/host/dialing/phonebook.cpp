/*
 * Keeps the dialing directory as sections of a profile file, one section for each entry.
 * LoadPhonebook parses the file and passes each entry to EntryProblem, which builds its command
 * line with Arguments and has ParseOptions judge it, so the entries in the book are ones the
 * program's own options accept. Saving, deleting and recording a call change single keys or
 * sections through ProfileFile instead of writing the loaded book back, which leaves unknown keys
 * alone. The table kFields drives loading, saving and listing alike.
 */
#include "host/dialing/phonebook.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "corelib/config_search.h"
#include "corelib/profile.h"
#include "corelib/profile_format.h"
#include "host/session/options.h"
#include "xfer/external/argument_splitter.h"

namespace host {

namespace {

// A text value as WriteString stores it: the text and its zero.
std::string Text(const std::string& value) {
    // One zero at the end is cut off; a value without it is returned as it is.
    return !value.empty() && value.back() == '\0' ? value.substr(0, value.size() - 1) : value;
}

struct Field {
    const char* key;
    std::string PhonebookEntry::*member;
};

// A new text key needs just a row here to be loaded, listed and saved. Calls is not in the table
// because it is a number, so the functions that need it treat it separately.
const Field kFields[] = {
    {"Line", &PhonebookEntry::line},
    {"Address", &PhonebookEntry::address},
    {"Speed", &PhonebookEntry::speed},
    {"Framing", &PhonebookEntry::framing},
    {"Flow", &PhonebookEntry::flow},
    {"Modem", &PhonebookEntry::modem},
    {"Number", &PhonebookEntry::number},
    {"Terminal", &PhonebookEntry::terminal},
    {"Charset", &PhonebookEntry::charset},
    {"Size", &PhonebookEntry::size},
    {"Backspace", &PhonebookEntry::backspace},
    {"Script", &PhonebookEntry::script},
    {"ScriptArguments", &PhonebookEntry::scriptArguments},
    {"DownloadDir", &PhonebookEntry::downloadDir},
    {"Notes", &PhonebookEntry::notes},
    {"LastCall", &PhonebookEntry::lastCall},
    {"LastResult", &PhonebookEntry::lastResult},
};

// 8N1 as kaltrix's three options.
bool AddFraming(const std::string& framing, std::vector<std::string>& args) {
    // "7e2" gives --data 7 --parity even --stop 2. Letters and parity names share their order, as
    // the position in one picks from the other. Both digits pass unchecked and are left to
    // ParseOptions; on false `args` is unchanged.
    if (framing.size() != 3) return false;
    static const char* const parities[] = {"none", "even", "odd", "mark", "space"};
    const std::string letters = "NEOMS";
    std::size_t parity = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(framing[1]))));
    if (parity == std::string::npos) return false;
    args.insert(args.end(), {"--data", framing.substr(0, 1), "--parity", parities[parity], "--stop", framing.substr(2, 1)});
    return true;
}

// The directory is made first, open to its owner alone, so that a first save works. `path` is
// taken to hold a '/', as the results of PhonebookPath do.
std::unique_ptr<ProfileFile> Open(const std::string& path, std::string& error) {
    std::string directory = path.substr(0, path.find_last_of('/'));
    if (!corelib::MakeDirectories(directory, 0700, error)) return nullptr;
    corelib::ProfileLayers layers = corelib::SingleProfile(path);
    layers.makeDirectory = true;
    return std::make_unique<ProfileFile>(layers);
}

// The sections of the file as they are, damaged ones too; empty when it is
// not there.
corelib::ProfileData ReadSections(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    corelib::ParseDamage damage;
    return corelib::ParseProfile(text.str(), damage);
}

// The keys the suite keeps for itself.
bool Kept(const std::string& key) { return key == "LastCall" || key == "LastResult" || key == "Calls"; }

// The profile's write calls return 0 on failure; this turns that into an error text that names the
// file.
bool Written(unsigned long result, const std::string& path, std::string& error) {
    if (result != 0) return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace

// "/srv/dial//" gives "/srv/dial/phonebook.ini". A lone "/" is kept, so the path stays absolute.
std::string PhonebookPath(const std::string& dialDirLoc) {
    std::string directory = dialDirLoc.empty() ? corelib::UserSettingsDirectory() : dialDirLoc;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory + "/phonebook.ini";
}

// There is no failure result: a refused file or a bad entry leaves its reason in `problems`, and
// the entries that passed can still be called.
Phonebook LoadPhonebook(const std::string& path) {
    Phonebook book;
    book.path = path;
    // Asked before the file is opened, so nothing of a refused file gets into the book.
    if (std::string refusal = corelib::UntrustedSettingsReason(path); !refusal.empty()) {
        book.problems.push_back(refusal);
        return book;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return book;  // no directory yet: an empty one
    std::stringstream text;
    text << in.rdbuf();
    corelib::ParseDamage damage;
    corelib::ProfileData data = corelib::ParseProfile(text.str(), damage);
    if (damage.lines > 0)
        book.problems.push_back(path + ": " + std::to_string(damage.lines) + " damaged line(s) skipped, the first at line " +
                                std::to_string(damage.firstLine));
    for (const corelib::ProfileApp& app : data.apps) {
        PhonebookEntry entry;
        entry.name = app.name;
        // Emptied so that, once the keys are read, an empty value shows that the file named no
        // kind of line.
        entry.line.clear();
        for (const auto& [key, value] : app.keys) {
            // Text that is no number counts as 0 calls.
            if (key == "Calls") entry.calls = std::strtol(Text(value).c_str(), nullptr, 10);
            // A key without a row in the table is passed over here but remains in the file.
            for (const Field& field : kFields)
                if (key == field.key) entry.*field.member = Text(value);
        }
        if (entry.line.empty()) entry.line = "telnet";
        if (std::string why = EntryProblem(entry); !why.empty()) {
            // WhyNoEntry finds this problem by its "[name] " beginning, so the two must keep the
            // same form.
            book.problems.push_back("[" + entry.name + "] " + why + "; the entry is left out");
            continue;
        }
        book.entries.push_back(std::move(entry));
    }
    return book;
}

// The kind of line decides the first options: a telnet entry gives --tcp, the address and
// --telnet, a modem entry the serial options followed by --modem and --dial. Empty fields add
// nothing, which leaves the choice to the program's defaults.
std::vector<std::string> Arguments(const PhonebookEntry& e) {
    std::vector<std::string> args;
    const bool serial = e.line == "serial" || e.line == "modem";
    if (e.line == "tcp" || e.line == "telnet") {
        args = {"--tcp", e.address};
        if (e.line == "telnet") args.push_back("--telnet");
    } else if (serial) {
        args = {"--line", e.address};
        if (!e.speed.empty()) args.insert(args.end(), {"--speed", e.speed});
        // The result can be ignored, because EntryProblem refuses a bad framing before an entry
        // gets into the book.
        if (!e.framing.empty()) AddFraming(e.framing, args);
        if (!e.flow.empty()) args.insert(args.end(), {"--flow", e.flow});
        if (e.line == "modem") args.insert(args.end(), {"--modem", e.modem, "--dial", e.number});
    }
    if (!e.terminal.empty()) args.insert(args.end(), {"--term", e.terminal});
    if (!e.charset.empty()) args.insert(args.end(), {"--charset", e.charset});
    if (!e.size.empty()) args.insert(args.end(), {"--size", e.size});
    if (!e.backspace.empty()) args.insert(args.end(), {"--backspace", e.backspace});
    if (!e.downloadDir.empty()) args.insert(args.end(), {"--download-dir", e.downloadDir});
    // Script arguments without a script are dropped. They are split into words, so each reaches
    // the command line as an argument of its own.
    if (!e.script.empty()) {
        args.insert(args.end(), {"--script", e.script});
        for (std::string& word : xfer_external::SplitArguments(e.scriptArguments)) args.push_back(std::move(word));
    }
    // For a program the address is a command line: "top -d 5" adds --exec, top, -d and 5, after
    // the other options.
    if (e.line == "program") {
        args.push_back("--exec");
        for (std::string& word : xfer_external::SplitArguments(e.address)) args.push_back(std::move(word));
    }
    return args;
}

std::string EntryProblem(const PhonebookEntry& e) {
    static const char* const kinds[] = {"tcp", "telnet", "serial", "modem", "program"};
    if (std::find(std::begin(kinds), std::end(kinds), e.line) == std::end(kinds))
        return "Line wants tcp, telnet, serial, modem or program, not " + e.line;
    if (e.address.empty()) return "no Address";
    std::vector<std::string> unused;
    // Checked on its own because Arguments leaves a bad framing out silently, and ParseOptions
    // would then find nothing wrong.
    if (!e.framing.empty() && !AddFraming(e.framing, unused)) return "Framing wants data bits, parity and stop bits (8N1), not " + e.framing;
    // Nothing is started: the arguments are parsed just to learn whether they would be accepted.
    OptionsResult parsed = ParseOptions(Arguments(e));
    return parsed.options ? "" : parsed.error;
}

// The pairs come in the order of kFields, with Calls last. Empty fields and a count of 0 are left
// out.
std::vector<std::pair<std::string, std::string>> EntryKeys(const PhonebookEntry& entry) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Field& field : kFields)
        if (!(entry.*field.member).empty()) keys.emplace_back(field.key, entry.*field.member);
    if (entry.calls > 0) keys.emplace_back("Calls", std::to_string(entry.calls));
    return keys;
}

// False means that the key is unknown or kept by the suite. The value is stored unchecked, so
// whether the entry still works is for EntryProblem to say.
bool SetEntryKey(PhonebookEntry& entry, const std::string& key, const std::string& value) {
    if (Kept(key)) return false;
    for (const Field& field : kFields)
        if (key == field.key) {
            entry.*field.member = value;
            return true;
        }
    return false;
}

// A modem entry with number 123, modem Hayes and address /dev/ttyS0 reads "123 (Hayes on
// /dev/ttyS0)".
std::string ShownAddress(const PhonebookEntry& e) {
    if (e.line == "modem") return e.number + " (" + e.modem + " on " + e.address + ")";
    if (e.line == "serial") return e.address + (e.speed.empty() ? "" : " " + e.speed);
    if (e.line == "program") return "$ " + e.address;
    return e.address + (e.line == "telnet" ? " (telnet)" : "");
}

// A whole name wins at once, even if it begins others: with "Port" and "Port North" in the book,
// "Port" finds the first, "Port N" the second, and "Po" fails with two matches. An empty name
// begins each entry, so it finds one just when the book holds a single entry.
std::optional<PhonebookEntry> FindEntry(const Phonebook& book, const std::string& name, std::string& error) {
    const PhonebookEntry* prefixed = nullptr;
    int matches = 0;
    for (const PhonebookEntry& entry : book.entries) {
        if (entry.name == name) return entry;
        if (entry.name.rfind(name, 0) == 0) {
            prefixed = &entry;
            ++matches;
        }
    }
    if (matches == 1) return *prefixed;
    error = matches == 0 ? "no entry \"" + name + "\" in " + book.path
                         : "\"" + name + "\" begins " + std::to_string(matches) + " entries of " + book.path + "; name one whole";
    return std::nullopt;
}

// An empty `oldName` adds an entry, the same name changes it in place and a different one renames
// it.
bool SaveEntry(const std::string& path, const PhonebookEntry& entry, const std::string& oldName, std::string& error) {
    // The name becomes a section header in brackets on one line, so these characters would break
    // the file's structure.
    if (entry.name.empty() || entry.name.find_first_of("[]\r\n") != std::string::npos) {
        error = "an entry's name must not be empty nor hold [, ] or a line break";
        return false;
    }
    std::unique_ptr<ProfileFile> file = Open(path, error);
    if (!file) return false;
    const char* app = entry.name.c_str();
    const bool renamed = !oldName.empty() && oldName != entry.name;
    corelib::ProfileData sections = ReadSections(path);
    // The name must be free when adding or renaming. A change in place skips this, as it would
    // find its own section.
    if ((oldName.empty() || renamed) && sections.FindApp(entry.name)) {
        error = "an entry named " + entry.name + " is there already";
        return false;
    }
    if (renamed) {
        // A renamed entry takes every key it has with it, those the suite does not know too.
        if (const corelib::ProfileApp* old = sections.FindApp(oldName))
            for (const auto& [key, value] : old->keys)
                if (!Written(file->WriteData(app, key.c_str(), value.data(), value.size()), path, error)) return false;
    }
    // Written after a rename has copied the old keys, so the new values replace the copied ones.
    // Calls is not among these fields and keeps the count from the file.
    for (const Field& field : kFields) {
        const std::string& value = entry.*field.member;
        // A null value removes the key, so a cleared field does not come back at the next load.
        if (value.empty())
            file->WriteString(app, field.key, nullptr);
        else if (!Written(file->WriteString(app, field.key, value.c_str()), path, error))
            return false;
    }
    // The old section goes last: if a write above fails, the entry is still there under its old
    // name.
    if (renamed) file->WriteString(oldName.c_str(), nullptr, nullptr);
    return true;
}

bool DeleteEntry(const std::string& path, const std::string& name, std::string& error) {
    std::unique_ptr<ProfileFile> file = Open(path, error);
    // A null key removes the whole section, including keys the suite does not know.
    return file && Written(file->WriteString(name.c_str(), nullptr, nullptr), path, error);
}

// The chain of writes stops at the first that fails, so `error` tells of that one; keys written
// before it stay.
bool RecordCall(const std::string& path, const std::string& name, const std::string& result, std::string& error) {
    std::unique_ptr<ProfileFile> file = Open(path, error);
    if (!file) return false;
    char when[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Local time, from year down to minute, so that the values sort by time as plain text.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    // The count comes from the file, not from an entry loaded before the call, so calls recorded
    // in the meantime are kept. A missing key counts as 0 and becomes 1.
    const long calls = file->GetInt(name.c_str(), "Calls", 0) + 1;
    return Written(file->WriteString(name.c_str(), "LastCall", when), path, error) &&
           Written(file->WriteInt(name.c_str(), "Calls", calls), path, error) &&
           Written(file->WriteString(name.c_str(), "LastResult", result.c_str()), path, error);
}

}  // namespace host
