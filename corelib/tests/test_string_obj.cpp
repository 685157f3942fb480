/*
 * Pins down who owns a StringObj's text and what null means: copies and joins have buffers of
 * their own, a null source gives a null text, and a resource load that finds nothing drops the old
 * one.
 */
#include "corelib/string_obj.h"

#include <gtest/gtest.h>

TEST(StringObjText, CopiesAssignsAndJoins) {
    StringObj none;
    EXPECT_EQ(none.text, nullptr);
    EXPECT_EQ(StringObj(static_cast<const char*>(nullptr)).text, nullptr);

    const char source[] = "Kaltrix";
    StringObj name(source);
    ASSERT_NE(name.text, nullptr);
    EXPECT_NE(name.text, source);  // a copy of its own
    EXPECT_STREQ(name.text, "Kaltrix");

    StringObj joined = name + " - " + StringObj("FileXfer");
    EXPECT_STREQ(joined.text, "Kaltrix - FileXfer");
    EXPECT_STREQ(name.text, "Kaltrix");
    // A null text joins as an empty one, yet the result is an empty string and not null.
    EXPECT_STREQ((none + none).text, "");
    EXPECT_STREQ((none + "x").text, "x");
    EXPECT_STREQ((name + static_cast<const char*>(nullptr)).text, "Kaltrix");

    StringObj copy(joined);
    EXPECT_NE(copy.text, joined.text);
    copy = name;
    EXPECT_STREQ(copy.text, "Kaltrix");
    copy = copy;
    EXPECT_STREQ(copy.text, "Kaltrix");
    // The source lies inside the buffer being replaced, so it must be read before that buffer
    // goes; "Kaltrix" without three characters is "trix".
    copy = copy.text + 3;  // from its own text
    EXPECT_STREQ(copy.text, "trix");
    copy = static_cast<const char*>(nullptr);
    EXPECT_EQ(copy.text, nullptr);
}

TEST(StringObjText, ProgramWithoutResourcesLoadsNothing) {
    StringObj missing(0, 0);
    EXPECT_EQ(missing.text, nullptr);
    StringObj reused("old");
    reused.LoadStringFromRes(3, 0);
    EXPECT_EQ(reused.text, nullptr);
}
