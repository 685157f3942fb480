/*
 * Runs ComPort against a pseudo-terminal, with the test itself playing the far end through the
 * master. Most tests open the slave by name; others adopt a descriptor that is already open, to
 * check who closes it. Settings are written through the port and read back, either through the
 * port or straight from the terminal with tcgetattr. Time-outs are measured on a steady clock
 * against wide bounds, so that a slow machine does not fail them.
 */
#include "corelib/com_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A pseudo-terminal pair: the port under test is the slave, opened by name,
// and the far end of the "line" is the master.
class PtyLine : public ::testing::Test {
protected:
    // The fixture keeps its own slave descriptor besides the one a ComPort opens. The line
    // therefore outlives the port, and tests can look at its settings after the port is gone.
    void SetUp() override {
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        slaveName = name;
        termios t;
        ASSERT_EQ(tcgetattr(master, &t), 0);
        // On Linux, termios calls on the master act on the slave's settings, so this turns off
        // echo and translation for the whole line.
        cfmakeraw(&t);
        ASSERT_EQ(tcsetattr(master, TCSANOW, &t), 0);
    }
    void TearDown() override {
        close(master);
        close(slave);
    }
    // Reads the control block, replaces only the read mode bits and the time-out, and writes it
    // back, so other settings survive. The time-out counts hundredths of a second, less one: 19
    // means 200 ms and 49 means 500 ms.
    void SetReadMode(ComPort& port, unsigned char mode, unsigned short timeout) {
        port.GetPortDCB();
        port.dcb.timeoutFlags = static_cast<unsigned char>((port.dcb.timeoutFlags & ~DCB_READ_MASK) | mode);
        port.dcb.readTimeout = timeout;
        ASSERT_EQ(port.SetPortDCB(), 0u);
    }
    // One read may return only part of what was sent, so pieces are gathered until n bytes are
    // there. Asking for no more than is still missing leaves later bytes to the next call.
    std::string ReadMaster(size_t n) {
        std::string got;
        auto start = Clock::now();
        while (got.size() < n && MsSince(start) < 3000) {
            char buf[256];
            ssize_t r = read(master, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }

    int master = -1, slave = -1;
    std::string slaveName;
};

TEST_F(PtyLine, BytesTravelBothWays) {
    // The 1 makes the constructor open the port; with 0 it only keeps the name until OpenPort is
    // called.
    ComPort port(slaveName.c_str(), 1);
    ASSERT_EQ(port.rc, 0u);
    ASSERT_EQ(port.opened, 1);

    port.WriteBuf("hello\n\r", 0);  // length 0: up to the zero
    EXPECT_EQ(port.rc, 0u);
    // Five letters, a line feed and a carriage return; the closing zero is neither counted nor
    // sent.
    EXPECT_EQ(port.count, 7u);
    EXPECT_EQ(ReadMaster(7), "hello\n\r");  // raw: no CR/LF translation

    // Bytes a terminal may treat specially, among them XON (0x11), XOFF (0x13) and DEL (0x7f),
    // must arrive unchanged. The leading zero is why memcmp does the comparison.
    const char incoming[] = {'\x00', '\x11', '\x13', '\x7f', '\xff', 'z'};
    ASSERT_EQ(write(master, incoming, sizeof incoming), static_cast<ssize_t>(sizeof incoming));
    char buf[sizeof incoming] = {};
    port.ReadBuf(buf, sizeof buf);
    EXPECT_EQ(port.rc, 0u);
    ASSERT_EQ(port.count, sizeof incoming);
    EXPECT_EQ(std::memcmp(buf, incoming, sizeof incoming), 0);

    port.WriteCharacter('Q');
    EXPECT_EQ(ReadMaster(1), "Q");
    ASSERT_EQ(write(master, "R", 1), 1);
    EXPECT_EQ(port.ReadCharacter(), 'R');
}

TEST_F(PtyLine, LineSettingsReadBack) {
    ComPort port(slaveName.c_str(), 1);
    // A pty holds stop bits but forces 8 data bits without parity: asking for
    // anything else must say so rather than pretend.
    struct Case {
        // The codes tell two refusals apart: ENOTSUP for a valid setting that this line does not
        // take, such as 7 data bits with even parity, and EINVAL for a request that is refused as
        // such, such as 9 data bits or parity 5.
        LineControl set;
        unsigned long rc;
    } cases[] = {{{8, PARITY_NONE, STOP_2, 0}, 0},       {{8, PARITY_NONE, STOP_1, 0}, 0},
                 {{7, PARITY_EVEN, STOP_1, 0}, ENOTSUP}, {{8, PARITY_MARK, STOP_1, 0}, ENOTSUP},
                 {{9, PARITY_NONE, STOP_1, 0}, EINVAL},  {{8, 5, STOP_1, 0}, EINVAL},
                 {{8, PARITY_NONE, STOP_1_5, 0}, EINVAL}};
    for (const Case& c : cases) {
        port.lineControl = c.set;
        port.SetLineStats();
        EXPECT_EQ(port.rc, c.rc) << int(c.set.dataBits) << int(c.set.parity) << int(c.set.stopBits);
        if (c.rc != 0) continue;
        // Cleared first, so the values checked below must come from the line and not from the
        // request.
        port.lineControl = {};
        LineControl got = port.GetLineStats();
        EXPECT_EQ(got.dataBits, c.set.dataBits);
        EXPECT_EQ(got.parity, c.set.parity);
        EXPECT_EQ(got.stopBits, c.set.stopBits);
        EXPECT_EQ(got.transmitBreak, 0);
    }
    // The five refused requests came after 8 data bits, no parity and one stop bit had been set;
    // reading that back shows that a refusal leaves the line as it was.
    LineControl got = port.GetLineStats();
    EXPECT_EQ(got.dataBits, 8);
    EXPECT_EQ(got.parity, PARITY_NONE);
    EXPECT_EQ(got.stopBits, STOP_1);
}

TEST_F(PtyLine, BitRatesReadBack) {
    ComPort port(slaveName.c_str(), 1);
    // All of these fit the 16-bit bps field, whose limit is 65535.
    for (unsigned short rate : {300, 2400, 9600, 38400, 57600}) {
        port.Setbps(rate);
        ASSERT_EQ(port.rc, 0u) << rate;
        port.bps = 0;
        EXPECT_EQ(port.Getbps(), rate);
        EXPECT_EQ(port.rc, 0u);
    }
    // 250000 has no B constant in termios, so it covers a rate that can only be set by number.
    for (unsigned long rate : {115200UL, 230400UL, 460800UL, 921600UL, 1000000UL, 250000UL}) {
        port.SetBitRate(rate);
        ASSERT_EQ(port.rc, 0u) << rate;
        port.bitRate = 0;
        EXPECT_EQ(port.GetBitRate(), rate);
    }
    // The 16-bit form cannot show them: it says so and keeps its last value.
    port.Getbps();
    EXPECT_EQ(port.rc, static_cast<unsigned long>(EOVERFLOW));
    // The line now runs at 250000, while bps still holds the last rate of the first loop.
    EXPECT_EQ(port.bps, 57600);
    port.SetBitRate(0);
    EXPECT_EQ(port.rc, static_cast<unsigned long>(EINVAL));
}

TEST_F(PtyLine, NormalReadWaitsForTheWholeRequestWhileBytesKeepComing) {
    ComPort port(slaveName.c_str(), 1);
    SetReadMode(port, DCB_READ_NORMAL, 49);  // 500 ms between bytes
    std::thread sender([&] {
        // Four pieces of 5 bytes, 60 ms apart, stay well within the 500 ms allowed between bytes.
        // A read that returned with the first piece would count 5 instead of 20.
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ASSERT_EQ(write(master, "abcde", 5), 5);
        }
    });
    char buf[20];
    port.ReadBuf(buf, sizeof buf);
    sender.join();
    EXPECT_EQ(port.rc, 0u);
    EXPECT_EQ(port.count, 20u);
}

TEST_F(PtyLine, NormalReadGivesUpAfterTheTimeOut) {
    ComPort port(slaveName.c_str(), 1);
    SetReadMode(port, DCB_READ_NORMAL, 19);  // 200 ms
    ASSERT_EQ(write(master, "abc", 3), 3);
    char buf[10];
    auto start = Clock::now();
    port.ReadBuf(buf, sizeof buf);
    long elapsed = MsSince(start);
    EXPECT_EQ(port.rc, 0u);
    EXPECT_EQ(port.count, 3u);
    // Three of ten bytes are there, so the read must sit out its 200 ms. The lower bound leaves
    // room for timer rounding, and the upper one only rules out a hang.
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 3000);
}

TEST_F(PtyLine, WaitForSomethingReturnsWhatIsThere) {
    ComPort port(slaveName.c_str(), 1);
    SetReadMode(port, DCB_READ_WAIT, 999);  // 10 s: must not be reached
    // The bytes come while the read is already waiting. It has to return with these 2 although 10
    // were asked for, long before the 10 s run out.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(write(master, "xy", 2), 2);
    });
    char buf[10];
    auto start = Clock::now();
    port.ReadBuf(buf, sizeof buf);
    sender.join();
    EXPECT_EQ(port.rc, 0u);
    EXPECT_EQ(port.count, 2u);
    EXPECT_LT(MsSince(start), 5000);

    // With nothing sent, the same mode ends after 200 ms with count 0 and rc 0: running out of
    // time is not an error.
    SetReadMode(port, DCB_READ_WAIT, 19);
    start = Clock::now();
    port.ReadBuf(buf, sizeof buf);
    long elapsed = MsSince(start);
    EXPECT_EQ(port.rc, 0u);
    EXPECT_EQ(port.count, 0u);
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 3000);
}

TEST_F(PtyLine, NoWaitReturnsAtOnce) {
    ComPort port(slaveName.c_str(), 1);
    // The long time-out is there to be ignored: honouring it would take 10 s and break the 2 s
    // bound.
    SetReadMode(port, DCB_READ_NOWAIT, 999);
    char buf[10];
    auto start = Clock::now();
    port.ReadBuf(buf, sizeof buf);
    EXPECT_EQ(port.count, 0u);
    EXPECT_LT(MsSince(start), 2000);
}

TEST_F(PtyLine, HangUpEndsAWaitingRead) {
    // The port adopts the master here, so closing the fixture's slave, the only one open, is the
    // hang-up.
    ComPort port(static_cast<unsigned long>(master));
    SetReadMode(port, DCB_READ_WAIT, 999);
    close(slave);
    // Keeps TearDown from closing the number again, when it might already belong to another
    // descriptor.
    slave = -1;
    char buf[10];
    auto start = Clock::now();
    port.ReadBuf(buf, sizeof buf);
    EXPECT_EQ(port.count, 0u);
    // This sets a hang-up apart from a time-out, which also reads nothing but leaves rc at 0.
    EXPECT_NE(port.rc, 0u);
    EXPECT_LT(MsSince(start), 5000);
}

TEST_F(PtyLine, ModemSignalCallsStoreTheErrorAndChangeNothingElse) {
    ComPort port(slaveName.c_str(), 1);
    // These three calls fill bps, lineControl and dcb from the line, so the comparisons below work
    // on real values.
    port.Setbps(9600);
    port.GetLineStats();
    port.GetPortDCB();
    auto sameExceptRc = [&](const ComPort& before) {
        EXPECT_EQ(std::memcmp(&before.dcb, &port.dcb, sizeof port.dcb), 0);
        EXPECT_EQ(std::memcmp(&before.lineControl, &port.lineControl, sizeof port.lineControl), 0);
        EXPECT_EQ(before.bps, port.bps);
        EXPECT_EQ(before.count, port.count);
        EXPECT_EQ(before.handle, port.handle);
    };
    // Adopting a handle and then assigning copies the port's fields without taking over its line,
    // so destroying this snapshot closes nothing.
    ComPort before(static_cast<unsigned long>(slave));
    before = port;

    port.SetModemOutSig(DTR_ON | RTS_ON, static_cast<char>(0xFF));
    EXPECT_NE(port.rc, 0u);
    sameExceptRc(before);
    port.SetModemOutSig(0, static_cast<char>(DTR_OFF));
    EXPECT_NE(port.rc, 0u);
    EXPECT_EQ(port.GetModemInSig(), 0);
    EXPECT_NE(port.rc, 0u);
    EXPECT_EQ(port.GetModemOutSig(), 0);
    EXPECT_NE(port.rc, 0u);
    EXPECT_EQ(port.GetComError(), 0);  // a pty keeps no error or event counts
    EXPECT_NE(port.rc, 0u);
    EXPECT_EQ(port.GetComEvent(), 0);
    EXPECT_NE(port.rc, 0u);
    sameExceptRc(before);
    EXPECT_EQ(port.GetBitRate(), 9600u);  // the line itself is untouched
}

TEST_F(PtyLine, QueuesAndFlush) {
    ComPort port(slaveName.c_str(), 1);
    ASSERT_EQ(write(master, "12345", 5), 5);
    auto start = Clock::now();
    // Bytes written to the master can take a moment to reach the slave's input queue, so the count
    // is polled.
    do port.GetReceiveQueInfo();
    while (port.queueInfo.count < 5 && MsSince(start) < 2000);
    EXPECT_EQ(port.rc, 0u);
    EXPECT_EQ(port.queueInfo.count, 5);
    EXPECT_GT(port.queueInfo.size, 0);
    port.FlushIO();
    EXPECT_EQ(port.rc, 0u);
    port.GetReceiveQueInfo();
    EXPECT_EQ(port.queueInfo.count, 0);
    port.GetTransmitQueInfo();
    EXPECT_EQ(port.rc, 0u);
}

TEST_F(PtyLine, DeviceControlBlockIsSharedByEveryObjectOnTheLine) {
    ComPort owner(slaveName.c_str(), 1);
    // Adopts the owner's descriptor by number. What is set through this object must show up in the
    // other once that calls GetPortDCB.
    ComPort adopted(owner.handle);
    EXPECT_EQ(adopted.rc, 0u);
    adopted.dcb.flowReplace |= DCB_XON_TRANSMIT | DCB_XON_RECEIVE;
    adopted.dcb.xonChar = 0x11;
    adopted.dcb.xoffChar = 0x13;
    adopted.dcb.writeTimeout = 1234;
    ASSERT_EQ(adopted.SetPortDCB(), 0u);
    // This second update starts from a fresh GetPortDCB, so the flow control and write time-out
    // set above must come through it unchanged.
    SetReadMode(adopted, DCB_READ_WAIT, 77);

    owner.GetPortDCB();
    EXPECT_EQ(owner.dcb.timeoutFlags & DCB_READ_MASK, DCB_READ_WAIT);
    EXPECT_EQ(owner.dcb.readTimeout, 77);
    EXPECT_EQ(owner.dcb.writeTimeout, 1234);
    EXPECT_TRUE(owner.dcb.flowReplace & DCB_XON_TRANSMIT);
    EXPECT_TRUE(owner.dcb.flowReplace & DCB_XON_RECEIVE);
    termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    // Checked on the terminal itself: IXON lets a received XOFF hold output, and IXOFF sends XOFF
    // to hold the other side.
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);
}

TEST_F(PtyLine, AdoptedHandleStaysOpenAfterDestruction) {
    {
        ComPort adopted(static_cast<unsigned long>(slave));
        EXPECT_EQ(adopted.rc, 0u);
        EXPECT_EQ(adopted.opened, 0);
    }
    // F_GETFD fails on a closed descriptor, so any other result means the destructor left it open.
    EXPECT_NE(fcntl(slave, F_GETFD), -1);
    ASSERT_EQ(write(slave, "k", 1), 1);
    EXPECT_EQ(ReadMaster(1), "k");
}

TEST_F(PtyLine, AssignedCopyNeverClosesTheOriginalsLine) {
    ComPort owner(slaveName.c_str(), 1);
    ASSERT_EQ(owner.opened, 1);
    {
        // Starts out unopened, so after the assignment the handle it holds is the owner's. Its
        // destructor runs at the end of this block, and the owner must still be able to write
        // after that.
        ComPort copy("unused", 0);
        copy = owner;
        EXPECT_EQ(copy.handle, owner.handle);
        EXPECT_STREQ(copy.portName, owner.portName);
        EXPECT_EQ(copy.opened, 0);
    }
    owner.WriteBuf("still", 5);
    EXPECT_EQ(owner.rc, 0u);
    EXPECT_EQ(ReadMaster(5), "still");
}

TEST_F(PtyLine, OpeningObjectClosesAndRestoresTheLine) {
    termios original;
    ASSERT_EQ(tcgetattr(slave, &original), 0);
    // SetUp made the line raw. Turning line editing, echo and CR translation on gives the port
    // something to switch off and then to restore.
    original.c_lflag |= ICANON | ECHO;
    original.c_iflag |= ICRNL;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &original), 0);
    int opened;
    {
        ComPort port(slaveName.c_str(), 1);
        ASSERT_EQ(port.rc, 0u);
        // The number is kept because the port is gone by the time its descriptor is checked.
        opened = static_cast<int>(port.handle);
        termios raw;
        ASSERT_EQ(tcgetattr(slave, &raw), 0);
        EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
        // Exclusive: a second open of the line is refused.
        ComPort second(slaveName.c_str(), 1);
        EXPECT_NE(second.rc, 0u);
        EXPECT_EQ(second.opened, 0);
    }
    EXPECT_EQ(fcntl(opened, F_GETFD), -1);
    termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, original.c_lflag);
    EXPECT_EQ(after.c_iflag, original.c_iflag);
}

TEST(ComPortOpen, MissingPortStoresTheError) {
    ComPort port("/dev/kaltrix-no-such-port", 1);
    EXPECT_EQ(port.rc, static_cast<unsigned long>(ENOENT));
    EXPECT_EQ(port.opened, 0);
    ComPort later("ttyKaltrixMissing", 0);
    // No open was tried yet, so the missing device goes unnoticed until OpenPort, which returns
    // the error itself.
    EXPECT_EQ(later.rc, 0u);
    EXPECT_EQ(later.OpenPort(), static_cast<unsigned long>(ENOENT));
}

}  // namespace
