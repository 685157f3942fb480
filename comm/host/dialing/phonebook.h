// The dialing directory: the boards, hosts and devices a user calls, one
// section per entry of phonebook.ini in the user's settings directory (or in
// "DialDirLoc" when the profile names one), in the profile format the suite
// reads and writes atomically. An entry is turned into kaltrix's own command
// line (Arguments()), so a call is checked and started as a typed one is.
// Keys of an entry: Line (tcp, telnet, serial, modem, program), Address
// (HOST:PORT; the device; the program and its arguments), Speed, Framing
// (8N1), Flow, Modem and Number (a modem-list record and the number to dial),
// Terminal, Charset, Size, Backspace, Script and ScriptArguments,
// DownloadDir, Notes; what the suite keeps itself: LastCall, Calls and
// LastResult. Keys it does not know are left as they are when it writes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct PhonebookEntry {
    std::string name;  // the section's name
    std::string line = "telnet";
    std::string address;
    std::string speed, framing, flow;
    std::string modem, number;
    std::string terminal, charset, size, backspace;
    std::string script, scriptArguments;
    std::string downloadDir;
    std::string notes;
    std::string lastCall, lastResult;
    long calls = 0;
};

struct Phonebook {
    std::string path;
    std::vector<PhonebookEntry> entries;
    // One line per entry that could not be taken ("[Name] ...: why"), and a
    // refusal of the whole file by the trust rule.
    std::vector<std::string> problems;
};

// The directory's file: "DialDirLoc"/phonebook.ini when `dialDirLoc` is
// set, else the user's settings directory's.
std::string PhonebookPath(const std::string& dialDirLoc);
// Every entry that can be called; a damaged entry is reported and left out,
// the rest load. A file another user may change is refused whole.
Phonebook LoadPhonebook(const std::string& path);
// kaltrix's options for the entry (without the program's name).
std::vector<std::string> Arguments(const PhonebookEntry& entry);
// Why the entry cannot be called (its line, its framing, or what kaltrix's
// options refuse), or "".
std::string EntryProblem(const PhonebookEntry& entry);
// The entry's keys as phonebook.ini names them, with their values (those
// without one left out), in kFields' order, Calls among them.
std::vector<std::pair<std::string, std::string>> EntryKeys(const PhonebookEntry& entry);
// Sets a key the user may change; false for one the suite keeps (LastCall,
// Calls, LastResult) or does not know.
bool SetEntryKey(PhonebookEntry& entry, const std::string& key, const std::string& value);
// What the list shows for the entry's address.
std::string ShownAddress(const PhonebookEntry& entry);
// The entry whose name is `name`, else the one whose name starts with it
// when only one does; `error` says why none is.
std::optional<PhonebookEntry> FindEntry(const Phonebook& book, const std::string& name, std::string& error);

// Writes, each an atomic replace of the file that keeps what else it holds.
// False with the reason; a save never takes the name of another entry (its
// keys would mix with that one's).
bool SaveEntry(const std::string& path, const PhonebookEntry& entry, const std::string& oldName, std::string& error);
bool DeleteEntry(const std::string& path, const std::string& name, std::string& error);
// A call's end: the date, one more call and its result.
bool RecordCall(const std::string& path, const std::string& name, const std::string& result, std::string& error);

}  // namespace host
