// The subpacket length the Zmodem sender adapts to the line.
#include "giomt/subpacket_length.h"

#include <gtest/gtest.h>

namespace {

TEST(GiomtSubpacketLength, HalvesOnEachRepositionAndGrowsBackAfterCleanRuns) {
    giomt::SubpacketLength length(8192);
    for (int i = 0; i < 100; ++i) length.Sent();
    EXPECT_EQ(length.Now(), 8192u) << "a clean line keeps the longest";
    length.Repositioned();
    EXPECT_EQ(length.Now(), 4096u);
    for (int i = 0; i < 10; ++i) length.Repositioned();
    EXPECT_EQ(length.Now(), 128u) << "the floor";
    // The run before growing has doubled with every reposition, up to 64.
    for (int i = 0; i < 63; ++i) length.Sent();
    EXPECT_EQ(length.Now(), 128u);
    length.Sent();
    EXPECT_EQ(length.Now(), 256u);
    for (int i = 0; i < 64 * 5; ++i) length.Sent();
    EXPECT_EQ(length.Now(), 8192u);
}

TEST(GiomtSubpacketLength, NeverExceedsTheReceiversBuffer) {
    giomt::SubpacketLength length(8192);
    length.Limit(2048);
    EXPECT_EQ(length.Now(), 2048u);
    EXPECT_EQ(length.Longest(), 2048u);
    length.Repositioned();
    for (int i = 0; i < 100; ++i) length.Sent();
    EXPECT_EQ(length.Now(), 2048u);
}

}  // namespace
