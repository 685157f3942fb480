// The dialer against a fake modem on the other end of a socket pair: what the
// modem receives, byte for byte and with its pauses, and how each answer ends.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "fake_modem.h"
#include "host/dialing/modem_dialer.h"

using namespace host;
using namespace std::chrono_literals;

namespace {

// Stands in for a real line by wrapping one end of the socket pair. It owns the descriptor from
// construction on, so nobody else may close it.
class SocketLine : public Line {
public:
    explicit SocketLine(int fd) : fd_(fd) {}
    ~SocketLine() override { ::close(fd_); }
    int Descriptor() const override { return fd_; }
    ssize_t Read(char* buffer, std::size_t room) override {
        ssize_t n = ::recv(fd_, buffer, room, MSG_DONTWAIT);
        // On a stream socket zero bytes means the other end has closed. "Nothing yet" comes as
        // EAGAIN instead, because MSG_DONTWAIT keeps the call from blocking.
        if (n == 0) return Closed;
        return n < 0 ? (errno == EAGAIN ? WouldBlock : Closed) : n;
    }
    ssize_t Write(const char* buffer, std::size_t length) override {
        // Without MSG_NOSIGNAL, a write after the modem's end has closed would raise SIGPIPE and
        // end the whole test program; this way it is reported as Closed.
        ssize_t n = ::send(fd_, buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        return n < 0 ? (errno == EAGAIN ? WouldBlock : Closed) : n;
    }
    void HangUp() override {}

private:
    int fd_;
};

setup::ModemRecord Hayes() {
    setup::ModemRecord m = setup::BuiltInModems()[0];
    // Set on a copy of the built-in record. The silence case has to wait this long, so it is kept
    // short.
    m.timeoutSeconds = 2;
    return m;
}

// A socket pair: `local` is handed to the line, which closes it; `remote` is the modem's.
struct Pair {
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        local = fds[0];
        remote = fds[1];
    }
    ~Pair() { ::close(remote); }
    int local, remote;
};

TEST(ModemDialer, AnswersEndTheDialAsTheModemSays) {
    struct Case {
        const char* name;
        const char* answer;
        bool connected;
        const char* failure;
        // Dial stops at the carriage return that ends the answer. After "\r\nCONNECT
        // 33600\r\nWelcome" the bytes "\nWelcome" must still be there for the session to read.
        const char* leftOnTheLine;
    };
    const Case cases[] = {
        {"connect with a speed", "\r\nCONNECT 33600\r\nWelcome", true, "", "\nWelcome"},
        {"plain connect", "\r\nCONNECT\r\n", true, "", "\n"},
        {"busy", "\r\nBUSY\r\n", false, "BUSY", "\n"},
        {"no carrier", "\r\nNO CARRIER\r\n", false, "NO CARRIER", "\n"},
        {"silence", "", false, "no answer from the modem", ""},
    };
    for (const Case& c : cases) {
        Pair pair;
        SocketLine line(pair.local);
        // Declared after the pair and the line, so it is destroyed before either descriptor is
        // closed.
        FakeModem modem(pair.remote, c.answer);
        ModemDialer dialer(line, -1, 20ms);
        ModemDialer::Result result = dialer.Dial(Hayes(), "5551234");
        EXPECT_EQ(result.connected, c.connected) << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
        // Read does not wait, so the bytes behind the answer get a moment to arrive.
        std::this_thread::sleep_for(50ms);
        char rest[64];
        ssize_t n = line.Read(rest, sizeof rest);
        EXPECT_EQ(std::string(rest, n > 0 ? static_cast<std::size_t>(n) : 0), c.leftOnTheLine) << c.name;
        EXPECT_EQ(modem.Received(), "AT&FE1V1X4&C1&D2&S0=0S7=60\rATDT5551234\r") << c.name;
    }
}

TEST(ModemDialer, TildesPauseAndTheHangUpStringIsSent) {
    Pair pair;
    SocketLine line(pair.local);
    FakeModem modem(pair.remote, "");
    ModemDialer dialer(line, -1, 200ms);
    dialer.HangUp(Hayes());
    ASSERT_TRUE(modem.WaitFor("ATH\r"));
    EXPECT_EQ(modem.Received(), "+++ATH\r");
    // Each tilde pauses for the 200ms given to the dialer: three make 600ms, and the bound leaves
    // 50ms for imprecise timing.
    EXPECT_GE(modem.LongestGap(), 550ms);  // three pauses between "+++" and "ATH"
}

TEST(ModemDialer, TheNullModemDialsNothing) {
    Pair pair;
    SocketLine line(pair.local);
    FakeModem modem(pair.remote, "");
    ModemDialer dialer(line, -1, 20ms);
    // The last built-in record is the null modem: Dial reports a connection at once although no
    // byte goes out.
    EXPECT_TRUE(dialer.Dial(setup::BuiltInModems().back(), "5551234").connected);
    dialer.HangUp(setup::BuiltInModems().back());
    EXPECT_EQ(modem.Received(), "");
}

}  // namespace
