// The dialing directory the host lists for a windowed terminal's dialog: its
// TM_PHONEBOOK_ENTRY records, each in pieces, gathered until
// TM_PHONEBOOK_END closes the list with the directory's file and what was
// left out of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/phonebook_records.h"

struct PhonebookList {
    std::vector<phonebook_records::EntryRecord> entries;
    std::string path;
    std::vector<std::string> problems;
};

class PhonebookListAssembler {
public:
    // Takes a TM_PHONEBOOK_ENTRY piece or TM_PHONEBOOK_END (false for any
    // other record): `complete` receives the list when the record closes a
    // whole one. A list with a damaged entry, more than LargestList entries
    // or another count at its end than arrived is dropped.
    bool Add(const PipeMessage& record, std::optional<PhonebookList>& complete);

private:
    record_fields::PieceAssembler entry_{TM_PHONEBOOK_ENTRY, phonebook_records::LargestEntry};
    PhonebookList pending_;
    bool damaged_ = false;
};
