// The dialing directory's list as the host sends it to a windowed terminal:
// entries in pieces, gathered until the end record closes the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tterm/host_link/phonebook_list.h"

namespace {

using phonebook_records::EntryRecord;

// Runs the records through a single assembler, so state left by one list would show in the next.
// Every record must be one the assembler takes, even those of a damaged list; the result holds
// just the lists that were completed.
std::vector<PhonebookList> Feed(const std::vector<PipeMessage>& records) {
    PhonebookListAssembler assembler;
    std::vector<PhonebookList> lists;
    for (const PipeMessage& record : records) {
        std::optional<PhonebookList> complete;
        EXPECT_TRUE(assembler.Add(record, complete));
        if (complete) lists.push_back(*complete);
    }
    return lists;
}

// Flattens the groups in order, because an entry's pieces and the closing end record must arrive
// in sequence.
std::vector<PipeMessage> Join(std::vector<std::vector<PipeMessage>> parts) {
    std::vector<PipeMessage> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PhonebookList, EntriesLongerThanARecordArriveWholeWithTheFileAndWhatWasLeftOut) {
    // The program text is 16 + 2000 + 5 = 2021 characters and goes into the entry twice, as the
    // shown address and as the Address value, which makes over 4000 bytes.
    const std::string program = "/usr/bin/ssh -o " + std::string(2000, 'x') + " host";
    EntryRecord shell{"Shell", "$ " + program, {{"Line", "program"}, {"Address", program}, {"Notes", ""}}};
    EntryRecord board{
        "Board", "bbs:23 (telnet)", {{"Line", "telnet"}, {"Address", "bbs:23"}, {"Calls", "3"}}};
    // Guards the test itself: the entry has to span at least three records, or the joining of
    // pieces would not be exercised.
    ASSERT_GT(shell.Pieces().size(), 2u);
    std::vector<PhonebookList> lists =
        Feed(Join({shell.Pieces(),
                   board.Pieces(),
                   {phonebook_records::EndRecord(2, "/home/u/.config/kaltrix/phonebook.ini",
                                                 {"[Pigeon] Line wants ...", "[Gull] no Address"})}}));
    ASSERT_EQ(lists.size(), 1u);
    const PhonebookList& list = lists[0];
    EXPECT_EQ(list.path, "/home/u/.config/kaltrix/phonebook.ini");
    EXPECT_EQ(list.problems, (std::vector<std::string>{"[Pigeon] Line wants ...", "[Gull] no Address"}));
    ASSERT_EQ(list.entries.size(), 2u);
    // The full comparison would catch a piece that was lost, repeated or joined out of order.
    EXPECT_EQ(list.entries[0].Value("Address"), program);
    EXPECT_EQ(list.entries[0].shownAddress, "$ " + program);
    EXPECT_EQ(list.entries[0].keys.size(), 3u) << "an empty value is a value";
    EXPECT_EQ(list.entries[1].name, "Board");
    EXPECT_EQ(list.entries[1].Value("Calls"), "3");
}

TEST(PhonebookList, AListThatDidNotArriveWholeIsDroppedAndTheNextStandsOnItsOwn) {
    EntryRecord board{"Board", "bbs:23", {{"Line", "telnet"}}};
    // The length is given because the text holds zeros: 6 bytes for the name, 7 for the address
    // and 5 for the key make 18. Without it the string would stop after "Board".
    const std::string odd = std::string("Board\0bbs:23\0Line\0", 18);
    // Each list fails for its own reason. In the last case the end record counts 0 and no entry
    // was stored, so the counts agree and only the damage mark can drop the list.
    struct Case {
        const char* what;
        std::vector<PipeMessage> records;
    } cases[] = {
        {"fewer entries than the end counts",
         Join({board.Pieces(), {phonebook_records::EndRecord(2, "p", {})}})},
        {"a key without its value",
         {PipeMessage::Long(TM_PHONEBOOK_ENTRY, static_cast<std::uint32_t>(odd.size()), 1, odd.data(),
                            odd.size()),
          phonebook_records::EndRecord(1, "p", {})}},
        {"a piece longer than a record holds",
         {PipeMessage::Long(TM_PHONEBOOK_ENTRY, 901, 1, "x", 1), phonebook_records::EndRecord(0, "p", {})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PipeMessage> records = c.records;
        const std::vector<PipeMessage> next =
            Join({board.Pieces(), {phonebook_records::EndRecord(1, "p", {})}});
        // A good list follows the damaged one through the same assembler. Exactly one list with
        // one entry must come out, which shows both that the bad list was dropped and that none of
        // its entries leaked into the next.
        records.insert(records.end(), next.begin(), next.end());
        std::vector<PhonebookList> lists = Feed(records);
        ASSERT_EQ(lists.size(), 1u);
        ASSERT_EQ(lists[0].entries.size(), 1u);
        EXPECT_EQ(lists[0].entries[0].name, "Board");
    }
    std::optional<PhonebookList> none;
    PhonebookListAssembler assembler;
    EXPECT_FALSE(assembler.Add(PipeMessage::Short(TM_LINE_STATE), none)) << "not a directory record";
}

TEST(PhonebookList, ASaveCarriesTheOldNameAndTheEntry) {
    // The new name differs from the old one passed to SavePieces, so the checks can tell the two
    // apart.
    EntryRecord edited{"The Board", "", {{"Line", "tcp"}, {"Address", "h:1"}}};
    std::string data;
    // p1 holds the number of bytes used in the piece, so the unused rest of each record stays out
    // of the joined data.
    for (const PipeMessage& piece : edited.SavePieces("Board")) data.append(piece.data.data(), piece.p1);
    auto save = EntryRecord::FromSaveData(data);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->first, "Board");
    EXPECT_EQ(save->second.name, "The Board");
    EXPECT_EQ(save->second.keys, edited.keys);
    // Seven bytes: the old name with its zero, then an empty new name with its own. The old name
    // alone does not make a valid save.
    EXPECT_FALSE(EntryRecord::FromSaveData(std::string("Board\0\0", 7))) << "an entry needs a name";
}

}  // namespace
