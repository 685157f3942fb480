// The host's list of protocols for a transfer, gathered record by record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tterm/host_link/protocol_offer.h"

namespace {

// The flags travel in p1 and the direction in p2. The size includes the closing zero of the name.
PipeMessage Protocol(const std::string& name, std::uint32_t flags, std::uint32_t direction) {
    return PipeMessage::Long(TM_PROTOCOL, flags, direction, name.c_str(), name.size() + 1);
}

// Here p1 is the number of protocols the list should have held, which the tests set wrong on
// purpose to damage a list.
PipeMessage End(std::uint32_t count, std::uint32_t direction, const std::string& directory) {
    return PipeMessage::Long(TM_PROTOCOLS_END, count, direction, directory.c_str(), directory.size() + 1);
}

// Feeds the records; the offers completed on the way.
std::vector<ProtocolOffer> Feed(ProtocolOfferAssembler& assembler, const std::vector<PipeMessage>& records) {
    // The assembler belongs to the caller, so a second call carries on with whatever state the
    // first one left.
    std::vector<ProtocolOffer> offers;
    for (const PipeMessage& record : records) {
        std::optional<ProtocolOffer> complete;
        EXPECT_TRUE(assembler.Add(record, complete));
        if (complete) offers.push_back(*complete);
    }
    return offers;
}

// The default stands second, so an index of 1 can only come from the flag and not from the
// fallback to the first protocol.
TEST(ProtocolOffer, AWholeListBecomesAnOfferWithItsDefaultAndDirectory) {
    ProtocolOfferAssembler assembler;
    std::vector<ProtocolOffer> offers =
        Feed(assembler,
             {Protocol("XModem Receive", 0, TRANSFER_DOWNLOAD),
              Protocol("ZModem Receive", PROTOCOL_DEFAULT | PROTOCOL_NAMES_FROM_SENDER, TRANSFER_DOWNLOAD),
              End(2, TRANSFER_DOWNLOAD, "/home/u/in")});
    ASSERT_EQ(offers.size(), 1u);
    const ProtocolOffer& offer = offers[0];
    EXPECT_EQ(offer.direction, TRANSFER_DOWNLOAD);
    EXPECT_EQ(offer.directory, "/home/u/in");
    ASSERT_EQ(offer.protocols.size(), 2u);
    EXPECT_EQ(offer.protocols[0].name, "XModem Receive");
    EXPECT_EQ(offer.DefaultIndex(), 1u);
    // Both protocols are downloads; only the flag for names from the sender separates them.
    EXPECT_TRUE(offer.AsksForFiles(0)) << "Xmodem's receiver names the file";
    EXPECT_FALSE(offer.AsksForFiles(1));
}

// ZModem Send carries the flag that would spare a download the question, yet files are still asked
// for, because the direction is tested first. Neither protocol has the default flag, so the index
// falls back to 0.
TEST(ProtocolOffer, AnUploadAlwaysAsksForFilesAndWithoutADefaultTheFirstIsSelected) {
    ProtocolOfferAssembler assembler;
    std::vector<ProtocolOffer> offers =
        Feed(assembler, {Protocol("ZModem Send", PROTOCOL_NAMES_FROM_SENDER, TRANSFER_UPLOAD),
                         Protocol("YModem Send", 0, TRANSFER_UPLOAD), End(2, TRANSFER_UPLOAD, "/up")});
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].DefaultIndex(), 0u);
    EXPECT_TRUE(offers[0].AsksForFiles(0));
    EXPECT_TRUE(offers[0].AsksForFiles(1));
}

// The end record comes with no protocol before it and its count of 0 matches, so the list is
// whole. The default index is 0 here too, although there is no protocol at that place.
TEST(ProtocolOffer, AnEmptyListIsAnOfferOfNothing) {
    ProtocolOfferAssembler assembler;
    std::vector<ProtocolOffer> offers = Feed(assembler, {End(0, TRANSFER_UPLOAD, "")});
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers[0].protocols.empty());
    EXPECT_EQ(offers[0].DefaultIndex(), 0u);
}

TEST(ProtocolOffer, ADamagedListIsDroppedAndTheNextOneStillArrives) {
    struct Case {
        const char* what;
        std::vector<PipeMessage> records;
    };
    std::vector<PipeMessage> tooMany;
    // The loop includes Largest itself, so it makes 257 records, one more than the 256 allowed.
    for (std::size_t i = 0; i <= ProtocolOfferAssembler::Largest; ++i)
        tooMany.push_back(Protocol("P" + std::to_string(i), 0, TRANSFER_UPLOAD));
    // The size is read before the end record is added, so the count is the 257 protocols sent.
    tooMany.push_back(End(static_cast<std::uint32_t>(tooMany.size()), TRANSFER_UPLOAD, "/"));
    // Where a case is not about the count, the end record states the number of protocols sent.
    // With direction 7 both records agree and the count of 1 is right, so only the check for a
    // known direction can drop that list.
    const std::vector<Case> cases = {
        {"the end counts more than arrived",
         {Protocol("A", 0, TRANSFER_UPLOAD), End(2, TRANSFER_UPLOAD, "/")}},
        {"the end counts fewer", {Protocol("A", 0, TRANSFER_UPLOAD), End(0, TRANSFER_UPLOAD, "/")}},
        {"directions mixed", {Protocol("A", 0, TRANSFER_UPLOAD), End(1, TRANSFER_DOWNLOAD, "/")}},
        {"an unknown direction", {Protocol("A", 0, 7), End(1, 7, "/")}},
        {"a nameless protocol", {Protocol("", 0, TRANSFER_UPLOAD), End(1, TRANSFER_UPLOAD, "/")}},
        {"past the largest list", tooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh assembler, but its damaged list and the good one after it share
        // it, so the second Feed shows that the end record cleared the damage.
        ProtocolOfferAssembler assembler;
        EXPECT_TRUE(Feed(assembler, c.records).empty());
        std::vector<ProtocolOffer> next = Feed(
            assembler, {Protocol("B", PROTOCOL_DEFAULT, TRANSFER_UPLOAD), End(1, TRANSFER_UPLOAD, "/up")});
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].protocols[0].name, "B");
    }
}

// A record of another kind is refused with false, which leaves the caller free to handle it
// elsewhere, and no offer is handed out.
TEST(ProtocolOffer, OtherRecordsAreNotTaken) {
    ProtocolOfferAssembler assembler;
    std::optional<ProtocolOffer> complete;
    EXPECT_FALSE(assembler.Add(PipeMessage::Short(TM_QUERY_SIZE), complete));
    EXPECT_FALSE(complete);
}

}  // namespace
