/*
 * Pins both CRC classes to known table entries and to their check values for "123456789", and
 * shows that a checksum can be stopped and resumed by seeding a new object with the value reached
 * so far.
 */
#include "corelib/crc.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc16, TableHasTheCcittEntries) {
    crc16 crc;
    EXPECT_EQ(crc16::first_instance, 0);
    EXPECT_EQ(crc16::lookup[0], 0x0000);
    EXPECT_EQ(crc16::lookup[1], 0x1021);
    EXPECT_EQ(crc16::lookup[255], 0x1EF0);
}

TEST(Crc32, TableHasTheReflectedEntries) {
    crc32 crc;
    EXPECT_EQ(crc32::first_instance, 0);
    EXPECT_EQ(crc32::lookup[0], 0x00000000u);
    EXPECT_EQ(crc32::lookup[1], 0x77073096u);
    EXPECT_EQ(crc32::lookup[255], 0x2D02EF8Du);
}

TEST(Crc16, CheckValueIsXmodem) {
    const char* check = "123456789";
    crc16 crc;
    crc.Update(check, std::strlen(check));
    unsigned short out = 0;
    EXPECT_EQ(crc >> out, 0x31C3);
    EXPECT_EQ(out, 0x31C3);
}

TEST(Crc32, CheckValueAfterTheCallersInversion) {
    const char* check = "123456789";
    crc32 crc;
    crc.Update(check, std::strlen(check));
    unsigned int out = 0;
    // The class leaves the final inversion to its caller, so the raw value has to be complemented
    // before it equals the usual CRC-32 check value; storing it unchanged would give a different
    // checksum.
    crc >> out;
    EXPECT_EQ(~out, 0xCBF43926u);
}

TEST(Crc, UpdateContinuesFromAGivenValue) {
    crc16 whole;
    whole.Update("123456789", 9);
    crc16 head;
    head.Update("1234", 4);
    crc16 tail(head.value);
    tail.Update("56789", 5);
    EXPECT_EQ(tail.value, whole.value);

    crc32 whole32;
    whole32.Update("123456789", 9);
    crc32 head32;
    head32.Update("123", 3);
    crc32 tail32(head32.value);
    tail32.Update("456789", 6);
    EXPECT_EQ(tail32.value, whole32.value);
}
