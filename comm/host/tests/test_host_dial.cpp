// kaltrix dialing a fake modem on the far end of a pseudo-terminal line: what
// the modem receives byte for byte, the session after CONNECT, the one-line
// failure otherwise, and the hang-up string at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "comm_run.h"
#include "fake_modem.h"
#include "serial_pty.h"
#include "session_steps.h"
#include "setup/modem_list.h"

using namespace std::chrono_literals;

namespace {

// A modem list in the run's directory; the Hayes record answers within `timeout` seconds.
std::string ModemList(CommRun& run, std::uint16_t timeout = 5) {
    auto modems = setup::BuiltInModems();
    modems[0].timeoutSeconds = timeout;
    std::string path = run.Directory() + "/modem.lst";
    std::ofstream(path, std::ios::binary) << setup::EncodeModemList(modems);
    return path;
}

const std::string HayesDial = "AT&FE1V1X4&C1&D2&S0=0S7=60\rATDT5551234\r";

TEST(HostDial, ConnectStartsTheSessionAndItsEndSendsTheHangUpString) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    FakeModem modem(pty.master, "\r\nCONNECT 33600\r\nWelcome to the board\r\n");
    CommRun run;
    Connect(run, {"--line", pty.device, "--modem", "Generic Hayes", "--dial", "5551234", "--modems",
                  ModemList(run)});
    EXPECT_EQ(modem.Received(), HayesDial);
    // What the board sends after the connect line reaches the terminal.
    EXPECT_EQ(ReadBytes(run.Data(), 23), "\nWelcome to the board\r\n");
    ASSERT_TRUE(WriteBytes(run.Data(), "hello"));
    ASSERT_TRUE(modem.WaitFor("hello"));
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
    ASSERT_TRUE(modem.WaitFor("+++ATH\r"));
    EXPECT_EQ(modem.Received(), HayesDial + "hello+++ATH\r");
    EXPECT_GE(modem.LongestGap(), 1400ms);  // "~~~": three half-second pauses before ATH
}

TEST(HostDial, FailuresEndWithTheModemsWordAndExitOne) {
    struct Case {
        const char* name;
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"busy", "\r\nBUSY\r\n", "kaltrix: BUSY\n"},
        {"no carrier", "\r\nNO CARRIER\r\n", "kaltrix: NO CARRIER\n"},
        {"silence", "", "kaltrix: no answer from the modem\n"},
    };
    for (const Case& c : cases) {
        SerialPty pty;
        ASSERT_GE(pty.slave, 0);
        FakeModem modem(pty.master, c.answer);
        CommRun run;
        run.Start({"--line", pty.device, "--modem", "Generic Hayes", "--dial", "5551234", "--modems",
                   ModemList(run, 1)});
        EXPECT_EQ(run.ExitCode(), 1) << c.name;
        EXPECT_EQ(run.Stderr(), c.message) << c.name;
        EXPECT_EQ(modem.Received(), HayesDial) << c.name;
        EXPECT_TRUE(run.SessionDirectoriesGone()) << c.name;
    }
}

TEST(HostDial, AnUnknownModemOrNumberIsRefused) {
    SerialPty pty;
    CommRun run;
    run.Start(
        {"--line", pty.device, "--modem", "Acme 9600", "--dial", "5551234", "--modems", ModemList(run)});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_NE(run.Stderr().find("no modem \"Acme 9600\""), std::string::npos) << run.Stderr();
    CommRun injected;
    injected.Start({"--line", pty.device, "--modem", "Generic Hayes", "--dial", "555\rATZ"});
    EXPECT_EQ(injected.ExitCode(), 1);
    EXPECT_NE(injected.Stderr().find("--dial wants a telephone number"), std::string::npos)
        << injected.Stderr();
}

// The CPU time (user and system) of the children reaped so far.
std::chrono::microseconds ChildrenCpuTime() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto time = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

// A modem that never answers but streams text (a far end already talking, or
// noise) as fast as the line takes it, reading and dropping what it is sent.
class FloodingModem {
public:
    FloodingModem(int fd, std::string text) : fd_(fd) {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        while (block_.size() < 4096) block_ += text;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FloodingModem() {
        stop_ = true;
        thread_.join();
    }

private:
    void Serve() {
        char sink[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (p.revents & POLLOUT) (void)!::write(fd_, block_.data(), block_.size());
            if (p.revents & POLLIN) (void)!::read(fd_, sink, sizeof sink);
        }
    }

    int fd_;
    std::string block_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Text without end ends the dial at once with a reason, instead of being read
// a byte at a time until the time-out with the processor busy all along.
TEST(HostDial, AModemThatSendsWithoutEndEndsTheDialWithoutBusyWaiting) {
    for (const char* text : {"RING\r\n", "noise without a line end "}) {
        SCOPED_TRACE(text);
        SerialPty pty;
        ASSERT_GE(pty.slave, 0);
        FloodingModem modem(pty.master, text);
        CommRun run;
        const std::uint16_t timeout = 10;
        auto cpuBefore = ChildrenCpuTime();
        run.Start({"--line", pty.device, "--modem", "Generic Hayes", "--dial", "5551234", "--modems",
                   ModemList(run, timeout)});
        EXPECT_EQ(run.ExitCode(30000), 1);
        EXPECT_EQ(run.Stderr(), "kaltrix: the modem sends without end: 16 KiB and no answer\n");
        // Busy until the time-out, kaltrix would take about the time-out's
        // worth of processor time (3 s for the initialisation and the dial's 10).
        EXPECT_LT(ChildrenCpuTime() - cpuBefore, std::chrono::seconds(timeout) / 2);
    }
}

}  // namespace
