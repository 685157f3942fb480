/*
 * Answers a terminal's directory requests without keeping a copy of the directory between them:
 * what is needed is read from the file at path_ when the request comes, so a change made elsewhere
 * is seen. Requests for a change or a call end in Done, which logs the line and sends it as the
 * answer. After a successful change the new list follows that answer. Calls go to calls_, and
 * ServiceCalls passes on what it reports later.
 */
#include "host/dialing/phonebook_requests.h"

#include <optional>

#include "host/dialing/phonebook.h"
#include "host/session/host_log.h"
#include "host/session/message_pipe_server.h"

namespace host {

namespace {

phonebook_records::EntryRecord Record(const PhonebookEntry& entry) {
    return {entry.name, ShownAddress(entry), EntryKeys(entry)};
}

// Takes the whole name, where FindEntry would also accept a unique beginning: once "Home" is
// deleted, a late request for it must not change or call "Home Office" instead.
std::optional<PhonebookEntry> Exact(const Phonebook& book, const std::string& name) {
    for (const PhonebookEntry& entry : book.entries)
        if (entry.name == name) return entry;
    return std::nullopt;
}

}  // namespace

PhonebookRequests::PhonebookRequests(std::string path, std::string iniFile, MessagePipeServer& messages,
                                     HostLog& log)
    : path_(std::move(path)), messages_(messages), log_(log), calls_(std::move(iniFile)) {}

void PhonebookRequests::SendList() {
    const Phonebook book = LoadPhonebook(path_);
    std::vector<phonebook_records::EntryRecord> entries;
    for (const PhonebookEntry& entry : book.entries) entries.push_back(Record(entry));
    // Cut before sending and logging, so the logged count is the number sent, which can be smaller
    // than the directory's.
    if (entries.size() > phonebook_records::LargestList) entries.resize(phonebook_records::LargestList);
    messages_.SendPhonebook(entries, path_, book.problems);
    log_.Write("dialing directory: " + std::to_string(entries.size()) + " entries of " + path_ + " listed");
}

void PhonebookRequests::Save(const std::string& oldName, const phonebook_records::EntryRecord& edited) {
    PhonebookEntry entry;
    if (!oldName.empty()) {
        std::optional<PhonebookEntry> old = Exact(LoadPhonebook(path_), oldName);
        if (!old)
            return Done(TM_SAVE_PHONEBOOK_ENTRY, false,
                        "Not saved: the directory has no entry " + oldName + " any more");
        // Starting from the stored entry carries LastCall, Calls and LastResult through the edit,
        // as it does any key the terminal did not send.
        entry = std::move(*old);
    }
    entry.name = edited.name;
    for (const auto& [key, value] : edited.keys)
        if (!SetEntryKey(entry, key, value))
            return Done(TM_SAVE_PHONEBOOK_ENTRY, false,
                        "Not saved: an entry has no key " + key + " to change");
    if (std::string why = EntryProblem(entry); !why.empty())
        return Done(TM_SAVE_PHONEBOOK_ENTRY, false, "Not saved: " + why);
    std::string error;
    if (!SaveEntry(path_, entry, oldName, error))
        return Done(TM_SAVE_PHONEBOOK_ENTRY, false, "Not saved: " + error);
    Done(TM_SAVE_PHONEBOOK_ENTRY, true, entry.name + " saved");
    SendList();
}

void PhonebookRequests::Delete(const std::string& name) {
    std::string error;
    if (!Exact(LoadPhonebook(path_), name))
        return Done(TM_DELETE_PHONEBOOK_ENTRY, false, "The directory has no entry " + name + " any more");
    if (!DeleteEntry(path_, name, error))
        return Done(TM_DELETE_PHONEBOOK_ENTRY, false, "Not deleted: " + error);
    Done(TM_DELETE_PHONEBOOK_ENTRY, true, name + " deleted");
    SendList();
}

void PhonebookRequests::Call(const std::string& name) {
    std::optional<PhonebookEntry> entry = Exact(LoadPhonebook(path_), name);
    if (!entry)
        return Done(TM_CALL_PHONEBOOK_ENTRY, false, "The directory has no entry " + name + " to call");
    if (std::string why = calls_.Start(name); !why.empty())
        return Done(TM_CALL_PHONEBOOK_ENTRY, false, name + ": " + why);
    Done(TM_CALL_PHONEBOOK_ENTRY, true, "Calling " + name + ": " + ShownAddress(*entry) + "...");
}

// One call can bring several answers: the one from Call, then one for each piece of news, under
// the same request code and with `connected` as the outcome.
void PhonebookRequests::ServiceCalls() {
    for (const DirectoryCalls::News& news : calls_.Read())
        Done(TM_CALL_PHONEBOOK_ENTRY, news.connected, news.name + ": " + news.text);
}

void PhonebookRequests::Done(std::uint32_t request, bool done, const std::string& line) {
    log_.Write("dialing directory: " + line);
    messages_.SendPhonebookDone(request, done, line);
}

}  // namespace host
