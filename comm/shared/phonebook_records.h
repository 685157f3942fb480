// The dialing directory's records of the message pipe (term_messages.h),
// written and read alike by the host and the windowed terminals: an entry as
// its name, the address a list shows and the keys of phonebook.ini with
// their values, so the terminal knows of the file's keys only their names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/record_fields.h"
#include "shared/term_messages.h"

namespace phonebook_records {

// An entry's record of its own, and a list's, may be this long at most.
inline constexpr std::size_t LargestEntry = 64 << 10;
inline constexpr std::size_t LargestList = 4096;

struct EntryRecord {
    std::string name;
    std::string shownAddress;  // host to terminal only
    std::vector<std::pair<std::string, std::string>> keys;

    // The value of `key`, empty when the entry has none.
    std::string Value(const std::string& key) const {
        for (const auto& [k, v] : keys)
            if (k == key) return v;
        return {};
    }
    void Set(const std::string& key, const std::string& value) {
        for (auto& [k, v] : keys)
            if (k == key) {
                v = value;
                return;
            }
        keys.emplace_back(key, value);
    }

    // TM_PHONEBOOK_ENTRY's pieces.
    std::vector<PipeMessage> Pieces() const {
        std::vector<std::string> fields{name, shownAddress};
        AddKeys(fields);
        return record_fields::Pieces(TM_PHONEBOOK_ENTRY, record_fields::JoinFields(fields));
    }
    // TM_SAVE_PHONEBOOK_ENTRY's pieces: the entry as it is to be, which had
    // the name `oldName` (empty: a new entry).
    std::vector<PipeMessage> SavePieces(const std::string& oldName) const {
        std::vector<std::string> fields{oldName, name};
        AddKeys(fields);
        return record_fields::Pieces(TM_SAVE_PHONEBOOK_ENTRY, record_fields::JoinFields(fields));
    }

    // The entry of a TM_PHONEBOOK_ENTRY's joined data; null when a key has
    // no value or the name is missing.
    static std::optional<EntryRecord> FromEntryData(const std::string& data) {
        std::vector<std::string> fields = record_fields::SplitFields(data);
        if (fields.size() < 2) return std::nullopt;
        EntryRecord entry{fields[0], fields[1], {}};
        return TakeKeys(fields, 2, entry);
    }
    // A save's joined data: the old name and the entry.
    static std::optional<std::pair<std::string, EntryRecord>> FromSaveData(const std::string& data) {
        std::vector<std::string> fields = record_fields::SplitFields(data);
        if (fields.size() < 2) return std::nullopt;
        EntryRecord entry{fields[1], {}, {}};
        std::optional<EntryRecord> whole = TakeKeys(fields, 2, entry);
        if (!whole) return std::nullopt;
        return std::make_pair(fields[0], std::move(*whole));
    }

private:
    void AddKeys(std::vector<std::string>& fields) const {
        for (const auto& [key, value] : keys) {
            fields.push_back(key);
            fields.push_back(value);
        }
    }
    static std::optional<EntryRecord> TakeKeys(const std::vector<std::string>& fields, std::size_t from,
                                               EntryRecord& entry) {
        if (entry.name.empty() || (fields.size() - from) % 2 != 0) return std::nullopt;
        for (std::size_t i = from; i < fields.size(); i += 2) {
            if (fields[i].empty()) return std::nullopt;
            entry.keys.emplace_back(fields[i], fields[i + 1]);
        }
        return std::move(entry);
    }
};

// TM_PHONEBOOK_END: the directory's file and what was left out of it.
inline PipeMessage EndRecord(std::size_t entries, const std::string& path,
                             const std::vector<std::string>& problems) {
    std::string data = path;
    data.push_back('\0');
    for (const std::string& problem : problems) {
        if (data.size() + problem.size() + 1 > PipeMessage::DataSize) break;
        data.append(problem).push_back('\0');
    }
    return PipeMessage::Long(TM_PHONEBOOK_END, static_cast<std::uint32_t>(entries), 0, data.data(),
                             std::min(data.size(), PipeMessage::DataSize - 1));
}

}  // namespace phonebook_records
