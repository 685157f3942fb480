// The automatic-download table as the installer writes it, and the watch
// that finds its triggers in the received stream however reads cut it.
#include <gtest/gtest.h>

#include "host/transfers/download_trigger.h"
#include "setup/server_profile.h"

using namespace host;

namespace {

std::string Word(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The offset past the first trigger when the stream comes cut at `cut`.
std::optional<std::size_t> FoundAt(const std::string& stream, std::size_t cut) {
    TriggerWatch watch(DefaultDownloadTriggers());
    if (auto hit = watch.Scan(std::string_view(stream).substr(0, cut))) return hit->end;
    if (auto hit = watch.Scan(std::string_view(stream).substr(cut))) return cut + hit->end;
    return std::nullopt;
}

}  // namespace

TEST(DownloadTrigger, TheInstallersTableReadsBack) {
    std::string error;
    auto triggers = ParseAutoDownloadTable(setup::AutoDownloadTable(), error);
    ASSERT_TRUE(triggers) << error;
    ASSERT_EQ(triggers->size(), 1u);
    EXPECT_EQ((*triggers)[0].protocol, "ZModem Receive");
    EXPECT_EQ((*triggers)[0].bytes, DefaultDownloadTriggers()[0].bytes);
}

TEST(DownloadTrigger, DamagedTablesAreRefusedWithTheirReason) {
    struct Case {
        std::string table;
        const char* reason;
    };
    const Case cases[] = {
        {"", "no entry count"},
        {Word(2) + Word(2) + Word(1) + std::string("A\0x", 3), "entry 2 of 2 is cut off"},
        {Word(1) + Word(0xFFFFFFFF) + Word(0xFFFFFFFF), "entry 1 of 1 is cut off"},
        {Word(0) + "zz", "2 bytes follow the last entry"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseAutoDownloadTable(c.table, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    auto empty = ParseAutoDownloadTable(Word(1) + Word(2) + Word(1) + std::string("P\0\0", 3), error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty()) << "an entry without a trigger watches for nothing";
}

TEST(DownloadTrigger, FoundWhereverTheReadsCutIt) {
    // A near miss first: "**\x18" then "**\x18" again before the B00.
    const std::string stream = std::string("rz\r**\x18**\x18") + "B0000000000000000\r\n";
    const std::size_t end = stream.find("B00") + 3;
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) EXPECT_EQ(FoundAt(stream, cut), end) << cut;
    EXPECT_EQ(FoundAt("**\x18"
                      "A00 no start",
                      4),
              std::nullopt);
}
