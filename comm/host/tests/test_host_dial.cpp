// kaltrix dialing a fake modem on the far end of a pseudo-terminal line: what
// the modem receives byte for byte, the session after CONNECT, the one-line
// failure otherwise, and the hang-up string at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "comm_run.h"
#include "fake_modem.h"
#include "modem_list_file.h"
#include "serial_pty.h"
#include "session_steps.h"

using namespace std::chrono_literals;

namespace {

// The set-up command and the dial command, each ended by its carriage return, as one string
// because the tests compare all that the modem received.
const std::string HayesDial = "AT&FE1V1X4&C1&D2&S0=0S7=60\rATDT5551234\r";

TEST(HostDial, ConnectStartsTheSessionAndItsEndSendsTheHangUpString) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    // The connect line counts as ended at its carriage return. The line feed after it already
    // belongs to the session, which makes the 23 bytes read below: 1 for it, 20 for the greeting
    // and 2 for its line end.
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
    // The hang-up string has to arrive in full before the whole of what was received is compared.
    ASSERT_TRUE(modem.WaitFor("+++ATH\r"));
    EXPECT_EQ(modem.Received(), HayesDial + "hello+++ATH\r");
    // Three pauses make 1500 ms; the bound leaves 100 ms of slack.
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
    // Each case gets a line, a modem and a run of its own, so nothing received in one counts in
    // the next.
    for (const Case& c : cases) {
        SerialPty pty;
        ASSERT_GE(pty.slave, 0);
        FakeModem modem(pty.master, c.answer);
        CommRun run;
        // One second instead of the default five keeps the silent case short.
        run.Start({"--line", pty.device, "--modem", "Generic Hayes", "--dial", "5551234", "--modems",
                   ModemList(run, 1)});
        EXPECT_EQ(run.ExitCode(), 1) << c.name;
        EXPECT_EQ(run.Stderr(), c.message) << c.name;
        // An exact match also shows that no hang-up string follows a call that failed.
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
    // The carriage return would end the dial command early and make ATZ a command of its own, so
    // the number is refused.
    injected.Start({"--line", pty.device, "--modem", "Generic Hayes", "--dial", "555\rATZ"});
    EXPECT_EQ(injected.ExitCode(), 1);
    EXPECT_NE(injected.Stderr().find("--dial wants a telephone number"), std::string::npos)
        << injected.Stderr();
}

}  // namespace
