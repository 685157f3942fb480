// The tail of an aborted transfer: the sender's last Zmodem units are
// dropped, what the far end wrote after them is the session's again, whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corelib/crc.h"
#include "host/transfers/transfer_tail.h"

namespace {

using host::TransferTail;
using Clock = TransferTail::Clock;
using namespace std::string_literals;

constexpr char Zdle = 0x18;

// ZDLE escaping as lrzsz's sz does it: ZDLE, DLE, XON, XOFF and their
// high-bit forms.
std::string Escaped(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u & 0x7f) == 0x18 || (u & 0x7f) == 0x10 || (u & 0x7f) == 0x11 || (u & 0x7f) == 0x13) {
            out += Zdle;
            out += static_cast<char>(u ^ 0x40);
        } else {
            out += c;
        }
    }
    return out;
}

// A data subpacket: the data, ZDLE and the frame end, its check.
std::string Subpacket(const std::string& data, bool crc32Check, char frameEnd = 'i') {
    std::string check;
    if (crc32Check) {
        crc32 crc;
        crc.Update(data.data(), data.size());
        crc.Update(&frameEnd, 1);
        unsigned value = ~crc.value;
        for (int i = 0; i < 4; ++i) check += static_cast<char>(value >> (8 * i));
    } else {
        crc16 crc;
        crc.Update(data.data(), data.size());
        crc.Update(&frameEnd, 1);
        check = {static_cast<char>(crc.value >> 8), static_cast<char>(crc.value)};
    }
    return Escaped(data) + Zdle + frameEnd + Escaped(check);
}

// Data as a file holds it: every byte value, the escaped ones included.
std::string FileData(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 3)) & 0xff);
    return data;
}

// All of `line` read in pieces of `piece` bytes, then the line falls quiet:
// what reached the session.
std::string SessionGets(bool zmodem, const std::string& line, std::size_t piece = 4096) {
    auto now = Clock::now();
    TransferTail tail(zmodem, now);
    std::string session;
    for (std::size_t at = 0; at < line.size(); at += piece) session += tail.Take(line.substr(at, piece), now);
    if (!tail.Over()) session += tail.End();
    EXPECT_TRUE(tail.Over());
    return session;
}

const std::string ShellText = "SZ-RC=128\r\n\x1b[1mboard \xe2\x86\x92$\x1b[0m ";

TEST(TransferTail, TheSendersLastUnitsGoAndWhatFollowsStaysWhole) {
    const std::string whole32 = Subpacket(FileData(1024, 1), true) + Subpacket(FileData(1024, 2), true);
    const std::string whole16 = Subpacket(FileData(1024, 3), false) + Subpacket(FileData(1024, 4), false);
    // The session takes over in the middle of a subpacket.
    const std::string cut32 = Subpacket(FileData(1024, 5), true).substr(300);
    const std::string cut16 = Subpacket(FileData(1024, 6), false).substr(300);
    const std::string hexHeader =
        std::string("**") + Zdle + "B0900000000a87c\r\n\x11";  // ZRPOS of a receiver
    const std::string binaryHeader = "*"s + Zdle + "C\x0a\x00\x00\x00\x00\x01\x02\x03\x04"s;
    const std::string cancel = std::string(8, Zdle) + std::string(8, '\b');
    struct Case {
        const char* what;
        std::string line;
    } cases[] = {
        {"32-bit subpackets", cut32 + whole32},
        {"16-bit subpackets", cut16 + whole16},
        {"the cut subpacket alone, 32-bit", cut32},
        {"a header and its data", binaryHeader + Subpacket(FileData(512, 7), true, 'k')},
        {"a receiver's hex header", whole32 + hexHeader},
        {"the sender's cancel", whole32 + cancel},
        // The sender's last write was lost: its subpacket runs into the text.
        {"a subpacket cut short", whole32 + Escaped(FileData(600, 11) + "\x18\xfe\x01\x7f"s)},
        {"nothing of the sender's", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t piece : {std::size_t(4096), std::size_t(1), std::size_t(7)})
            EXPECT_EQ(SessionGets(true, c.line + ShellText, piece), ShellText) << "in pieces of " << piece;
    }
}

TEST(TransferTail, ItWaitsLongerWhileASubpacketMayStillBeUnderWay) {
    auto now = Clock::now();
    TransferTail tail(true, now);
    const std::string subpacket = Subpacket(FileData(1024, 12), true);
    tail.Take(subpacket.substr(0, 700), now);
    EXPECT_EQ(tail.QuietEnd(), now + TransferTail::Patience);
    tail.Take(subpacket.substr(700), now);
    EXPECT_EQ(tail.QuietEnd(), now + TransferTail::Patience);  // nothing after it yet
    tail.Take(ShellText, now);
    EXPECT_EQ(tail.QuietEnd(), now + TransferTail::QuietTime);
    EXPECT_EQ(tail.End(), ShellText);
}

TEST(TransferTail, AFewBytesThatLookLikeTextAfterACutAreNoSignOfTheEnd) {
    auto now = Clock::now();
    const std::string cut = Subpacket(FileData(1024, 12), true).substr(0, 700) + "\x90";
    for (const char* after : {"a", "ab", "a\r", "abcdefg"}) {
        TransferTail tail(true, now);
        tail.Take(cut + after, now);
        EXPECT_EQ(tail.QuietEnd(), now + TransferTail::Patience) << after;
        EXPECT_EQ(tail.End(), after);  // shown, once the line has been quiet long enough
    }
    TransferTail tail(true, now);
    tail.Take(cut + "SZ-RC=128\r\n", now);
    EXPECT_EQ(tail.QuietEnd(), now + TransferTail::QuietTime);
}

TEST(TransferTail, TwoCheckBytesAndThenQuietEndTheTail) {
    // Two check bytes of a subpacket whose start was not seen, then quiet: a
    // 16-bit check, nothing of it shows.
    std::string line = Subpacket(FileData(1024, 8), false).substr(500);
    EXPECT_EQ(SessionGets(true, line), "");
}

TEST(TransferTail, WhatIsNoZmodemUnitComesBackOnceTooLongForOne) {
    const std::string noise(TransferTail::MostHeld + 100, 'x');
    auto now = Clock::now();
    TransferTail tail(true, now);
    std::string session = tail.Take(Subpacket(FileData(100, 9), true) + noise, now);
    EXPECT_TRUE(tail.Over());
    EXPECT_EQ(session, noise);
    EXPECT_EQ(tail.Take("after", now), "after");
}

TEST(TransferTail, AfterAnotherProtocolAllIsDroppedUntilTheLineIsQuiet) {
    EXPECT_EQ(SessionGets(false, std::string("\x01\x05\xfa") + FileData(1024, 10) + ShellText), "");
    auto start = Clock::now();
    TransferTail tail(false, start);
    tail.Take("more", start + std::chrono::milliseconds(200));
    EXPECT_EQ(tail.QuietEnd(), start + std::chrono::milliseconds(200) + TransferTail::QuietTime);
}

TEST(TransferTail, ZmodemIsToldByTheProtocolsName) {
    EXPECT_TRUE(host::IsZmodemProtocol("ZModem Receive"));
    EXPECT_TRUE(host::IsZmodemProtocol("m2z-Zmodem Receive"));
    EXPECT_TRUE(host::IsZmodemProtocol("ZedZap Receive"));
    EXPECT_FALSE(host::IsZmodemProtocol("CKERMIT download"));
    EXPECT_FALSE(host::IsZmodemProtocol("YModem G Receive"));
}

}  // namespace
