// The received stream a script reads: reads and waits take bytes once, end at
// their count, terminator, time-out or the input's end, and never lose bytes
// that arrived before the call.
#include <gtest/gtest.h>

#include <thread>

#include "rexx/read_req_obj.h"
#include "testsupport/returns_within.h"

using namespace std::chrono_literals;
using rexx::ReadReqObj;

TEST(ReadReqObj, ReadTakesHeldBytesOldestFirstUpToCountOrTerminator) {
    ReadReqObj received;
    received.AddChars("hello, world", 12);
    EXPECT_EQ(received.Read(5, 0ms), "hello");
    EXPECT_EQ(received.Read(100, 0ms, ' '), ", ");
    EXPECT_EQ(received.Read(100, 10ms), "world");  // the time-out returns what is held
    EXPECT_EQ(received.Read(100, 0ms), "");
}

TEST(ReadReqObj, WaitForFindsTextSplitAcrossFeedsAndTakesThroughIt) {
    ReadReqObj received;
    std::thread feeder([&] {
        std::this_thread::sleep_for(20ms);
        received.AddChars("log", 3);
        std::this_thread::sleep_for(20ms);
        received.AddChars("in: rest", 8);
    });
    EXPECT_TRUE(received.WaitFor("login:", 5s));
    feeder.join();
    EXPECT_EQ(received.Read(100, 0ms), " rest");
    EXPECT_FALSE(received.WaitFor("login:", 10ms));
}

TEST(ReadReqObj, TheInputsEndEndsEveryWaitAtOnce) {
    ReadReqObj received;
    received.AddChars("ab", 2);
    std::thread ender([&] {
        std::this_thread::sleep_for(20ms);
        received.End();
    });
    EXPECT_TRUE(testsupport::ReturnsWithin(2s, [&] { EXPECT_FALSE(received.WaitFor("never", 60s)); }));
    EXPECT_TRUE(testsupport::ReturnsWithin(2s, [&] { EXPECT_EQ(received.Read(10, 60s), "ab"); }));
    ender.join();
}

TEST(ReadReqObj, PastItsCapacityTheOldestBytesGo) {
    ReadReqObj received(4);
    received.AddChars("abc", 3);
    received.AddChars("defg", 4);
    EXPECT_EQ(received.Read(10, 0ms), "defg");
}
