/*
 * Checks the byte layout of the modem list through setup::EncodeModemList and
 * setup::ParseModemList, both fed from setup::BuiltInModems. One test reads words at known offsets
 * of the encoded bytes, one sends the table through both calls and compares, and one damages good
 * bytes and expects the parser to return nothing.
 */
#include <gtest/gtest.h>

#include "setup/modem_list.h"

namespace {

// The loop starts at the highest byte, so the little-endian bytes 84 00 00 00 give 132. Without
// the cast a signed char 0x84 would be sign-extended and set the upper bits.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(ModemList, RecordLengthsAreThoseOfTheFileFormat) {
    std::string bytes = setup::EncodeModemList(setup::BuiltInModems());
    ASSERT_EQ(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8, 7);
    EXPECT_EQ(U32At(bytes, 2), 132u);  // "Generic Hayes"
    // The last record ("NULL"): its length word sits 4 + 81 bytes before the end.
    EXPECT_EQ(U32At(bytes, bytes.size() - 85), 81u);
    // Its four command strings are lone zeros: lengths 1, 1, 1, 1 after the name's 5.
    EXPECT_EQ(bytes.substr(bytes.size() - 81, 5), std::string("\x05\x01\x01\x01\x01", 5));
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 300u);
}

TEST(ModemList, TheWholeListReadsBackAsTheTable) {
    auto modems = setup::BuiltInModems();
    auto parsed = setup::ParseModemList(setup::EncodeModemList(modems));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 7u);
    EXPECT_EQ(*parsed, modems);
    EXPECT_EQ((*parsed)[4].name, "USR Dual Standard");
    EXPECT_EQ((*parsed)[3].dialPrefix, "\r~ATDT");
    EXPECT_EQ((*parsed)[0].failureWords[3], "BUSY");
    EXPECT_EQ((*parsed)[0].flags, 0x00);
    EXPECT_EQ((*parsed)[1].flags, 0x81);
    EXPECT_EQ((*parsed)[6].flags, 0x80);
}

TEST(ModemList, DamagedFilesAreRefused) {
    const std::string good = setup::EncodeModemList(setup::BuiltInModems());
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string wrongLength = good;
    wrongLength[2] = static_cast<char>(131);
    std::string unterminated = good;
    // The count takes 2 bytes, the length word 4, the fields ahead of the name 16 and its letters
    // 13, which puts that zero at offset 35.
    unterminated[2 + 4 + 16 + 13] = 'X';  // the zero after "Generic Hayes"
    // The first record fills bytes 6 to 137, so the cut at 100 falls inside it.
    const Case cases[] = {
        {"empty", ""},
        {"count only", good.substr(0, 2)},
        {"cut in a record", good.substr(0, 100)},
        {"cut before the last trailer", good.substr(0, good.size() - 1)},
        {"bytes left over", good + "x"},
        {"record length disagrees with its strings", wrongLength},
        {"string without its zero", unterminated},
    };
    for (const Case& c : cases) EXPECT_FALSE(setup::ParseModemList(c.bytes)) << c.name;
}

}  // namespace
