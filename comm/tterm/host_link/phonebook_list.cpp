/*
 * Collects entry pieces into a pending list and releases it at the end record if nothing was
 * damaged and the count agrees. Either way the end record resets the state, so one bad list does
 * not spoil the next.
 */
#include "tterm/host_link/phonebook_list.h"

bool PhonebookListAssembler::Add(const PipeMessage& record, std::optional<PhonebookList>& complete) {
    using Step = record_fields::PieceAssembler::Step;
    complete.reset();
    if (record.code == TM_PHONEBOOK_ENTRY) {
        Step step = entry_.Add(record);
        if (step == Step::Malformed) damaged_ = true;
        if (step != Step::Complete) return true;
        std::optional<phonebook_records::EntryRecord> entry =
            phonebook_records::EntryRecord::FromEntryData(entry_.Take());
        // Damage is only noted here; the remaining records are still consumed until the end record
        // drops the list.
        if (!entry || pending_.entries.size() >= phonebook_records::LargestList)
            damaged_ = true;
        else
            pending_.entries.push_back(std::move(*entry));
        return true;
    }
    if (record.code != TM_PHONEBOOK_END) return false;
    // The texts end where the zeros that fill the record begin.
    std::string data(record.data.data(), PipeMessage::DataSize);
    // With nothing but zeros the search gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    data.erase(data.find_last_not_of('\0') + 1);
    std::vector<std::string> fields = record_fields::SplitFields(data);
    // The first field is the directory's file, and the fields after it are the problems.
    if (!fields.empty()) {
        pending_.path = fields[0];
        pending_.problems.assign(fields.begin() + 1, fields.end());
    }
    if (!damaged_ && record.p1 == pending_.entries.size()) complete = std::move(pending_);
    pending_ = {};
    damaged_ = false;
    // Throws away what an unfinished entry left behind, so its pieces cannot run into the next
    // list's first entry.
    entry_.Take();
    return true;
}
