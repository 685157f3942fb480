// kaltrix end to end: a real kaltrix process, a program, serial pty or TCP peer on
// its line, and the test as the terminal on its two pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "byte_string.h"
#include "comm_run.h"
#include "device_settings.h"
#include "testsupport/loopback_listener.h"
#include "pattern.h"
#include "serial_pty.h"
#include "session_steps.h"
#include "corelib/profile.h"
#include "host/lines/telnet_filter.h"
#include "testsupport/child.h"
#include "testsupport/files.h"
#include "testsupport/param_name.h"

using namespace host;
using namespace testsupport;

namespace {

// No process is left whose command line holds `text`: a line program that
// kaltrix ended before it ran far enough to tell its process id is found so.
bool NoProcessNames(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string line = ReadFile(entry.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) return false;
    }
    return true;
}

}  // namespace

TEST(HostSession, ProgramOutputReachesTerminalAndItsEndClosesTheSession) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "emit", "256"});
    EXPECT_EQ(ReadBytes(run.Data(), 256), Pattern(256));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    EXPECT_NE(run.Log().find("terminal acknowledged the close"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("stopping it"), std::string::npos) << run.Log();
    EXPECT_NE(run.Log().find("terminal emulation \"vt100\""), std::string::npos) << run.Log();
    EXPECT_NE(run.Log().find("terminal front end \"VIO VT100\""), std::string::npos);
    EXPECT_NE(run.Log().find("terminal process id " + std::to_string(run.terminalPid)), std::string::npos);
}

TEST(HostSession, LargeBurstFromTheLineArrivesWhole) {
    CommRun run;
    constexpr std::size_t size = 6 << 20;
    Connect(run, {"--exec", Peer(), "emit", std::to_string(size)});
    std::string received = ReadBytes(run.Data(), size, 60000);
    EXPECT_EQ(received.size(), size);
    EXPECT_TRUE(received == Pattern(size));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostSession, BurstsBothWaysAtOnceThroughAnEchoingProgram) {
    CommRun run;
    constexpr std::size_t size = 4 << 20;
    Connect(run, {"--exec", Peer(), "echo", std::to_string(size)});
    ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    std::string sent = Pattern(size, 12345);
    bool written = false;
    std::thread writer([&] {
        for (std::size_t at = 0; at < size; at += 100000)
            written = WriteBytes(run.Data(), sent.substr(at, 100000));
    });
    std::string echoed = ReadBytes(run.Data(), size, 60000);
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(echoed.size(), size);
    EXPECT_TRUE(echoed == sent);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostSession, ProgramSeesTheTerminalsSizeAndTypeAndPriorityIsSent) {
    CommRun run;
    run.Start({"--priority", "203", "--exec", Peer(), "winsize"});
    ASSERT_TRUE(run.WaitForTerminal());
    ASSERT_TRUE(run.ConnectData());
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries(30, 100));
    std::optional<PipeMessage> priority = ReadRecord(run.Messages());
    ASSERT_TRUE(priority);
    EXPECT_EQ(priority->code, TM_SET_PRIORITY);
    EXPECT_EQ(priority->p1, 203u);
    ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    // The size reply and our byte travel different pipes: the log tells when
    // the reply has been applied.
    for (int i = 0; i < 500 && run.Log().find("terminal size 30 x 100") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WriteBytes(run.Data(), "x"));
    EXPECT_EQ(ReadBytes(run.Data(), 21), "30 100 kaltrix-vt100\n");
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

// A program that leaves the machine (named ssh here) gets a name every
// system has, which the far end knows; the others our own entry.
TEST(HostSession, AProgramThatLeavesTheMachineGetsANameEverySystemHas) {
    struct Case {
        const char* programName;
        const char* terminal;  // a name that tells the emulation
        const char* term;
    } cases[] = {
        {"line_peer", "vt_fake_term", "kaltrix-vt100"},
        {"ssh", "vt_fake_term", "vt100"},
        {"line_peer", "bbs_fake_term", "kaltrix-ansibbs"},
        {"ssh", "bbs_fake_term", "ansi.sys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.programName) + " under " + c.terminal);
        CommRun run;
        const std::string program = run.Directory() + "/" + c.programName;
        const std::string terminal = run.Directory() + "/" + c.terminal;
        std::filesystem::create_symlink(Peer(), program);
        std::filesystem::create_symlink(Bin("host_fake_term"), terminal);
        run.Start({"--term", terminal, "--exec", program, "winsize"});
        ASSERT_TRUE(run.WaitForTerminal());
        ASSERT_TRUE(run.ConnectData());
        ASSERT_TRUE(run.ConnectMessages());
        ASSERT_TRUE(run.AnswerQueries(25, 80));
        ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
        for (int i = 0; i < 500 && run.Log().find("terminal size 25 x 80") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(WriteBytes(run.Data(), "x"));
        EXPECT_EQ(ReadUntil(run.Data(), "\n"), "25 80 " + std::string(c.term) + "\n");
        CloseLikeATerminal(run);
        ExpectCleanEnd(run);
    }
}

// The program on the line sees what the line speaks, and nothing of the
// user's terminal.
TEST(HostSession, ProgramsEnvironmentNamesTheLinesCharsetAndNotTheUsersTerminal) {
    const std::vector<std::string> outer = {
        "TERM_PROGRAM=tmux", "TERM_PROGRAM_VERSION=3.3a", "TMUX=/tmp/tmux-0/default,1,0",
        "TMUX_PANE=%1",      "COLORTERM=truecolor",       "VTE_VERSION=7006",
        "WINDOWID=4",        "KONSOLE_VERSION=230804",    "COLUMNS=200",
        "LINES=60"};
    struct Case {
        const char* what;
        std::vector<std::string> args, environment, expected;
    } cases[] = {
        {"a UTF-8 user's locale is kept", {}, {"LANG=C.UTF-8", "LC_ALL="}, {"LANG=C.UTF-8", "LC_ALL="}},
        {"a C user gets code page 437", {}, {"LANG=C"}, {"LANG=C", "LC_ALL=C"}},
        {"code page 437 is the C locale", {"--charset", "cp437"}, {"LANG=C.UTF-8"}, {"LANG=C", "LC_ALL=C"}},
        {"UTF-8 for a user without one",
         {"--charset", "utf-8"},
         {"LANG=C", "LC_ALL=C"},
         {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}},
    };
    for (const Case& c : cases) {
        CommRun run;
        std::string file = run.Directory() + "/environment";
        std::vector<std::string> args = c.args, environment = outer;
        args.insert(args.end(), {"--exec", Peer(), "environment", file});
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        run.Start(args, environment);
        ASSERT_TRUE(run.WaitForTerminal()) << run.Stderr();
        ASSERT_TRUE(run.ConnectData());
        ASSERT_EQ(ReadBytes(run.Data(), 1), "R") << c.what;
        std::string seen = "\n" + ReadFile(file);
        for (const std::string& variable : outer) {
            std::string name = variable.substr(0, variable.find('=') + 1);
            EXPECT_EQ(seen.find("\n" + name), std::string::npos) << c.what << ": " << name << " leaked";
        }
        for (const std::string& variable : c.expected)
            EXPECT_NE(seen.find("\n" + variable + "\n"), std::string::npos) << c.what << ": " << variable;
        run.EndTerminal(0);
        EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
    }
}

// On a UTF-8 line the terminal's code page 437 goes out as UTF-8 and comes
// back as code page 437: é is 0x82 on the terminal's side, two bytes on the line's.
// The terminal sends in the line's character set (it is told so); what the
// line sends back becomes code page 437 cells.
TEST(HostSession, Utf8LineReachesTheTerminalAsCodePage437) {
    CommRun run;
    Connect(run, {"--charset", "utf-8", "--exec", Peer(), "echo", "9"});
    ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    ASSERT_TRUE(WriteBytes(run.Data(), "\xC3\xA9\xE2\x95\x94!\xE2\x82\xAC"));
    EXPECT_EQ(ReadBytes(run.Data(), 4), "\x82\xC9!?");
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

class HostClipboard : public testing::TestWithParam<std::size_t> {};

// Copy a text (the terminal counts its NUL), then paste it back: the pieces
// are 900 bytes, the last one shorter and empty when the text fills its
// last piece.
TEST_P(HostClipboard, CopyThenPasteReturnsTheText) {
    const std::size_t size = GetParam();
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    std::string text = Pattern(size, 7);
    for (char& c : text) c = c == '\0' ? '0' : c;
    Copy(run.Messages(), text + '\0');
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    EXPECT_TRUE(pasted == text) << pasted.size() << " bytes pasted";
    EXPECT_EQ(pieces, size / PipeMessage::DataSize + 1);
    run.EndTerminal(0);
    ExpectCleanEnd(run);
    EXPECT_TRUE(ProcessGone(std::stoi(ReadFile(run.Directory() + "/peer.pid"))));
}

INSTANTIATE_TEST_SUITE_P(HostSizes, HostClipboard, testing::Values(0, 1, 899, 900, 901, 5000),
                         testsupport::ParamName());

// A terminal that stops reading its data pipe (its output paused) while the
// line floods it still gets its clipboard answered, and then every byte.
TEST(HostSession, PausedTerminalHoldsTheLineBackWithoutBlockingTheHost) {
    CommRun run;
    constexpr std::size_t size = 8 << 20;
    Connect(run, {"--exec", Peer(), "emit", std::to_string(size)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    EXPECT_EQ(pieces, 1u);
    std::string received = ReadBytes(run.Data(), size, 60000);
    EXPECT_EQ(received.size(), size);
    EXPECT_TRUE(received == Pattern(size));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostSession, QuitSignalClosesTheTerminalWithTheHandshake) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    EXPECT_TRUE(ProcessGone(std::stoi(ReadFile(run.Directory() + "/peer.pid"))));
}

TEST(HostSession, TerminalThatIgnoresCloseIsEndedAfterItsTime) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "emit", "10"});
    EXPECT_EQ(ReadBytes(run.Data(), 10), Pattern(10));
    std::optional<PipeMessage> close = ReadRecord(run.Messages());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->code, TM_CLOSE);
    ExpectCleanEnd(run);
    EXPECT_NE(run.Log().find("did not answer TM_CLOSE"), std::string::npos) << run.Log();
}

TEST(HostSession, TerminalThatDiesIsAFailureAndLeavesNothing) {
    struct Case {
        const char* exit;
        const char* message;
    } cases[] = {{"3", "ended with exit code 3"}, {"abort", "ended with signal 6"}};
    for (const Case& c : cases) {
        CommRun run;
        run.Start({"--exec", Peer(), "hold", run.Directory() + "/peer.pid"},
                  {std::string("FAKE_TERM_EXIT=") + c.exit});
        EXPECT_EQ(run.ExitCode(), 1) << c.exit;
        std::string err = run.Stderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(run.SessionDirectoriesGone());
        // The session may end before the program on its line has started.
        EXPECT_TRUE(NoProcessNames(run.Directory() + "/peer.pid"));
    }
    // A crashing terminal's pipes close before kaltrix learns how it ended; that
    // it closed them first makes the crash no less a failure.
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    run.Data().Close();
    for (int waited = 0; waited < 10000 && run.Log().find("closed its data pipe") == std::string::npos;
         waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(run.terminalPid, SIGSEGV);
    EXPECT_EQ(run.ExitCode(), 1) << run.Log();
    EXPECT_NE(run.Stderr().find("ended with signal 11"), std::string::npos) << run.Stderr();
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

TEST(HostSession, TerminalEndingByItselfHangsUpTheLine) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    ASSERT_EQ(ReadBytes(run.Data(), 1), "R");
    run.EndTerminal(0);
    ExpectCleanEnd(run);
    EXPECT_EQ(run.Stderr(), "");
    EXPECT_TRUE(ProcessGone(std::stoi(ReadFile(run.Directory() + "/peer.pid"))));
}

TEST(HostSession, UsersTerminalIsRestoredAfterATerminalProgramDies) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string tty = ptsname(master);
    {
        CommRun run;
        run.Start({"--exec", Peer(), "hold", run.Directory() + "/peer.pid"},
                  {"FAKE_TERM_EXIT=3", "FAKE_TERM_RAW=1"}, "", tty);
        EXPECT_EQ(run.ExitCode(), 1);
        int slave = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios modes{};
        ASSERT_EQ(tcgetattr(slave, &modes), 0);
        EXPECT_TRUE(modes.c_lflag & ICANON);
        EXPECT_TRUE(modes.c_lflag & ECHO);
        close(slave);
        std::string shown;
        char buffer[512];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 200) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        // The screen is given back first (the normal screen, on a new line),
        // then comes the one line of the message.
        std::size_t message = shown.find("kaltrix: the terminal program ");
        ASSERT_NE(message, std::string::npos) << shown;
        std::string before = shown.substr(0, message), after = shown.substr(message);
        EXPECT_NE(before.find("\x1b[?1049l"), std::string::npos) << before;
        EXPECT_EQ(before.substr(before.size() - 2), "\r\n") << before;
        EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
        EXPECT_TRUE(run.SessionDirectoriesGone());
    }
    close(master);
}

TEST(HostSession, TerminalChosenByItsDisplayNameInCommIni) {
    CommRun run;
    std::string ini = run.Directory() + "/comm.ini";
    // As the installer writes it: the program with its old ".exe" ending.
    std::string name = "Fake VT", program = Bin("host_fake_term.exe");
    std::string table =
        Bytes({1, static_cast<int>(name.size() + 1), 0, static_cast<int>(program.size() + 1), 0, 0, 3});
    table += name + '\0' + program + '\0' + Bytes({24, 0, 80, 0, 24, 0, 80, 0});
    {
        ProfileFile profile(ini.c_str(), 0);
        ASSERT_EQ(profile.WriteData("ComServer", "Terminals", table.data(), table.size()), 1u)
            << profile.error;
    }
    Connect(run, {"--ini", ini, "--term", name, "--exec", Peer(), "emit", "3"});
    EXPECT_EQ(ReadBytes(run.Data(), 3), Pattern(3));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    EXPECT_NE(run.Log().find("terminal program " + Bin("host_fake_term") + " started"), std::string::npos)
        << run.Log();
}

// The suite's display names work without a comm.ini, and a comm.ini that
// names one of them differently wins.
TEST(HostSession, BuiltInDisplayNamesAndTheirOverride) {
    {
        CommRun run;
        run.Start({"--exec", "/bin/true"}, {}, "VIO ANSI");
        EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
        // Its standard output is no terminal here: kaltrix says why nothing is drawn.
        EXPECT_NE(run.Stderr().find("standard output is not a terminal"), std::string::npos) << run.Stderr();
        EXPECT_NE(run.Log().find("terminal program " + Bin("viobbsterm") + " started"), std::string::npos)
            << run.Log();
        EXPECT_TRUE(run.SessionDirectoriesGone());
    }
    CommRun run;
    std::string ini = run.Directory() + "/comm.ini";
    std::string name = "VIO ANSI", program = Bin("host_fake_term");
    std::string table =
        Bytes({1, static_cast<int>(name.size() + 1), 0, static_cast<int>(program.size() + 1), 0, 0, 3});
    table += name + '\0' + program + '\0' + Bytes({25, 0, 80, 0, 25, 0, 80, 0});
    {
        ProfileFile profile(ini.c_str(), 0);
        ASSERT_EQ(profile.WriteData("ComServer", "Terminals", table.data(), table.size()), 1u);
    }
    Connect(run, {"--ini", ini, "--term", name, "--exec", Peer(), "emit", "3"});
    EXPECT_EQ(ReadBytes(run.Data(), 3), Pattern(3));
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
}

TEST(HostSession, SessionDirectoriesOfDeadHostsAreRemoved) {
    CommRun run;
    std::string base = run.Directory() + "/runtime/kaltrix";
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    mkdir(base.c_str(), 0700);
    for (auto [name, pid] : {std::pair{"session-dead", dead}, std::pair{"session-live", getpid()}}) {
        std::string dir = base + "/" + name;
        mkdir(dir.c_str(), 0700);
        std::ofstream(dir + "/host") << pid << "\n";
        std::ofstream(dir + "/CommPipe") << "";
    }
    Connect(run, {"--exec", Peer(), "emit", "1"});
    EXPECT_EQ(ReadBytes(run.Data(), 1), Pattern(1));
    CloseLikeATerminal(run);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(access((base + "/session-live/host").c_str(), F_OK), 0) << "a live host's session was removed";
    EXPECT_NE(access((base + "/session-dead").c_str(), F_OK), 0);
}

TEST(HostSession, StartFailuresAreOneLineAndNonZero) {
    struct Case {
        std::vector<std::string> args;
        std::string term;
        const char* message;
    } cases[] = {
        {{"--exec", "/bin/cat"}, "/nonexistent/term", "terminal program /nonexistent/term cannot be run"},
        {{"--exec", "/bin/cat"},
         "no-such-terminal-program",
         "terminal program no-such-terminal-program not found"},
        {{"--line", "/dev/no-such-serial-device"},
         "",
         "cannot open serial device /dev/no-such-serial-device"},
        {{"--exec", "/nonexistent/program"}, "", "cannot start /nonexistent/program"},
        {{"--tcp", "127.0.0.1"}, "", "--tcp wants HOST:PORT"},
        {{"--ini", "/nonexistent/comm.ini", "--exec", "/bin/cat"},
         "",
         "cannot read /nonexistent/comm.ini: No such file or directory"},
    };
    for (const Case& c : cases) {
        CommRun run;
        run.Start(c.args, {}, c.term);
        EXPECT_EQ(run.ExitCode(), 1) << c.message;
        std::string err = run.Stderr();
        EXPECT_EQ(err.rfind("kaltrix: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(run.SessionDirectoriesGone());
    }
}

// A pty holds the bit rate, the stop bits and both kinds of flow control, so
// those are read back from the device while the session runs; it forces 8
// data bits without parity, so asking for other framing must fail clearly.
TEST(HostSession, SerialLineSettingsReachTheDevice) {
    struct Case {
        std::vector<std::string> args;
        unsigned speed;
        tcflag_t cflag, iflag;  // CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS and IXON | IXOFF as set
    } cases[] = {
        {{}, 115200, CS8, 0},  // the default: 115200 8N1, as tio and picocom have it
        {{"--speed", "9600", "--data", "8", "--parity", "none", "--stop", "1"}, 9600, CS8, 0},
        {{"--speed", "2400", "--stop", "2", "--flow", "rtscts"}, 2400, CS8 | CSTOPB | CRTSCTS, 0},
        {{"--speed", "57600", "--flow", "xonxoff"}, 57600, CS8, IXON | IXOFF},
        {{"--speed", "250000", "--stop", "2", "--flow", "none"}, 250000, CS8 | CSTOPB, 0},
    };
    const tcflag_t cmask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS, imask = IXON | IXOFF;
    std::string all = Pattern(256);
    for (const Case& c : cases) {
        SerialPty pty;
        ASSERT_GE(pty.slave, 0);
        std::vector<std::string> args{"--line", pty.device};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommRun run;
        Connect(run, args);
        std::optional<DeviceSettings> t = pty.Settings();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->outputSpeed, c.speed) << c.args[1];
        EXPECT_EQ(t->inputSpeed, c.speed) << c.args[1];
        EXPECT_EQ(t->cflag & cmask, c.cflag) << c.args[1];
        EXPECT_EQ(t->iflag & imask, c.iflag) << c.args[1];
        // With software flow control XON and XOFF are the line's own: the
        // far end's XOFF holds what the terminal sends until its XON.
        bool xon = c.iflag & IXON;
        std::string down = all;
        if (xon) std::erase_if(down, [](char b) { return b == '\x11' || b == '\x13'; });
        ASSERT_EQ(write(pty.master, down.data(), down.size()), static_cast<ssize_t>(down.size()));
        EXPECT_EQ(ReadBytes(run.Data(), down.size()), down);
        if (xon) {
            // The byte after XOFF comes through once the device has taken the XOFF.
            ASSERT_EQ(write(pty.master, "\x13m", 2), 2);
            ASSERT_EQ(ReadBytes(run.Data(), 1), "m");
            ASSERT_TRUE(WriteBytes(run.Data(), "held"));
            EXPECT_EQ(ReadMaster(pty.master, 4, 300), "") << "XOFF did not hold the output";
            ASSERT_EQ(write(pty.master, "\x11", 1), 1);
            EXPECT_EQ(ReadMaster(pty.master, 4), "held");
        }
        ASSERT_TRUE(WriteBytes(run.Data(), down));
        EXPECT_EQ(ReadMaster(pty.master, down.size()), down);
        run.EndTerminal(0);
        ExpectCleanEnd(run);
    }
    for (const char* framing : {"7 even", "8 odd", "7 none", "8 mark"}) {
        SerialPty pty;
        std::string data(framing, 1), parity(framing + 2);
        CommRun run;
        run.Start({"--line", pty.device, "--data", data, "--parity", parity});
        EXPECT_EQ(run.ExitCode(), 1) << framing;
        std::string err = run.Stderr();
        EXPECT_EQ(err, "kaltrix: cannot set the data bits, parity and stop bits of " + pty.device +
                           ": Operation not supported\n")
            << framing;
        EXPECT_TRUE(run.SessionDirectoriesGone());
    }
}

// A serial line that hangs up is held on the screen too; a quit signal still
// ends the session then, and the hang-up is what it reports.
TEST(HostSession, SerialLineThatHangsUpIsHeldUntilTheTerminalGoes) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device});
    close(pty.slave);
    close(pty.master);
    pty.slave = pty.master = -1;
    std::optional<PipeMessage> closed = ReadRecord(run.Messages());
    ASSERT_TRUE(closed) << run.Log();
    EXPECT_EQ(closed->code, TM_LINE_CLOSED);
    EXPECT_EQ(closed->Text(), "Line closed - press a key to end the session");
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    EXPECT_EQ(run.ExitCode(), 1);
    std::string err = run.Stderr();
    EXPECT_EQ(err.rfind("kaltrix: " + pty.device + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

TEST(HostSession, TcpLineBothWaysAndTheFarEndClosing) {
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener);
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries());
    std::string down = Pattern(1 << 20, 3), up = Pattern(1 << 20, 9);
    std::thread sender([&] { listener.Send(down); });
    std::thread writer([&] { WriteBytes(run.Data(), up); });
    EXPECT_TRUE(ReadBytes(run.Data(), down.size()) == down);
    EXPECT_TRUE(listener.Receive(up.size()) == up);
    sender.join();
    writer.join();
    // The far end's last words come, then its close: the terminal is told to
    // show it, and the session ends once the terminal does (on a key), with
    // one line that says why.
    ASSERT_TRUE(listener.Send("Sorry, all lines are busy\r\n"));
    close(listener.peer);
    listener.peer = -1;
    EXPECT_EQ(ReadBytes(run.Data(), 27), "Sorry, all lines are busy\r\n");
    std::optional<PipeMessage> closed = ReadRecord(run.Messages());
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, TM_LINE_CLOSED);
    EXPECT_EQ(closed->Text(), "Connection closed - press a key to end the session");
    EXPECT_FALSE(run.Wait(500)) << "kaltrix ended before the terminal did";
    run.EndTerminal(0);
    ExpectCleanEnd(run);
    EXPECT_EQ(run.Stderr(), "kaltrix: the connection to " + listener.Address() + " was closed by the far end\n");
}

// A connection that breaks (the far end resets it) is held on the screen as
// a closed one is, and its end is a failure that names the connection.
TEST(HostSession, BrokenTcpConnectionIsHeldAndReportedAsLost) {
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener);
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries());
    linger reset{1, 0};
    setsockopt(listener.peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(listener.peer);
    listener.peer = -1;
    std::optional<PipeMessage> closed = ReadRecord(run.Messages());
    ASSERT_TRUE(closed) << run.Log();
    EXPECT_EQ(closed->code, TM_LINE_CLOSED);
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Stderr(),
              "kaltrix: the connection to " + listener.Address() + " was lost: Connection reset by peer\n");
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

TEST(HostSession, RefusedTcpConnectionIsAClearFailure) {
    std::string port;
    {
        Listener closed;
        port = std::to_string(closed.port);
    }
    // An IPv6 address is written as it is given, in brackets.
    for (std::string address : {"127.0.0.1:" + port, "[::1]:" + port}) {
        CommRun run;
        run.Start({"--tcp", address});
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(run.Stderr().rfind("kaltrix: cannot connect to " + address + ": ", 0), 0u) << run.Stderr();
        EXPECT_TRUE(run.SessionDirectoriesGone());
    }
}

TEST(HostSession, TelnetAnswersOptionsAndEscapesIacBothWays) {
    using T = TelnetFilter;
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener, {"--telnet"});
    // Terminal type asked for, echo offered, an unknown option offered, the
    // type's sub-negotiation, and data with a doubled IAC.
    ASSERT_TRUE(listener.Send(Bytes({T::IAC, T::DO, 24, T::IAC, T::WILL, T::OptEcho, T::IAC, T::WILL, 5, 'a',
                                     T::IAC, T::SB, 24, 1, T::IAC, T::SE, T::IAC, T::IAC, 'b'})));
    EXPECT_EQ(ReadBytes(run.Data(), 3), Bytes({'a', 0xFF, 'b'}));
    EXPECT_EQ(listener.Receive(20),
              Bytes({T::IAC, T::WILL, 24, T::IAC, T::DO, T::OptEcho, T::IAC, T::DONT, 5,      T::IAC,
                     T::SB,  24,      0,  'V',    'T',   '1',        '0',    '0',     T::IAC, T::SE}));
    ASSERT_TRUE(WriteBytes(run.Data(), Bytes({'x', 0xFF, 'y'})));
    EXPECT_EQ(listener.Receive(4), Bytes({'x', T::IAC, T::IAC, 'y'}));
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

// The size a telnet server hears is the terminal's: first the line's own
// size on agreeing to NAWS, then what the terminal answers (TM_SIZE) and
// each window size it tells (TM_WINDOW_SIZE, as the windowed terminals send
// when their window is resized).
TEST(HostSession, TelnetServerHearsTheTerminalsSizeAndEachResize) {
    using T = TelnetFilter;
    auto naws = [](int columns, int rows) {
        return Bytes({T::IAC, T::SB, T::OptWindowSize, columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF,
                      T::IAC, T::SE});
    };
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener, {"--telnet"});
    ASSERT_TRUE(listener.Send(Bytes({T::IAC, T::DO, T::OptWindowSize})));
    EXPECT_EQ(listener.Receive(12), Bytes({T::IAC, T::WILL, T::OptWindowSize}) + naws(80, 24));
    ASSERT_TRUE(run.ConnectMessages());
    ASSERT_TRUE(run.AnswerQueries(30, 100));
    EXPECT_EQ(listener.Receive(9), naws(100, 30));
    ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_WINDOW_SIZE, 50, 160)));
    EXPECT_EQ(listener.Receive(9), naws(160, 50));
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

// Enter on a telnet line that is not binary our way goes out as CR NUL; once
// the server has asked for BINARY, as a bare CR.
TEST(HostSession, TelnetSendsEnterAsCrNulUntilBinary) {
    using T = TelnetFilter;
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener, {"--telnet"});
    ASSERT_TRUE(WriteBytes(run.Data(), "ls\r"));
    EXPECT_EQ(listener.Receive(4), Bytes({'l', 's', '\r', 0}));
    ASSERT_TRUE(listener.Send(Bytes({T::IAC, T::DO, T::OptBinary, 'k'})));
    EXPECT_EQ(ReadBytes(run.Data(), 1), "k");
    EXPECT_EQ(listener.Receive(3), Bytes({T::IAC, T::WILL, T::OptBinary}));
    ASSERT_TRUE(WriteBytes(run.Data(), "ls\r"));
    ASSERT_TRUE(WriteBytes(run.Data(), "x"));
    EXPECT_EQ(listener.Receive(4), "ls\rx");
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
    EXPECT_TRUE(run.SessionDirectoriesGone());
}

TEST(HostSession, TwoSessionsAtOnceHaveTheirOwnPipes) {
    CommRun first, second;
    Connect(first, {"--exec", Peer(), "emit", "300000"});
    Connect(second, {"--exec", Peer(), "echo", "5"});
    EXPECT_NE(first.pipeDirectory, second.pipeDirectory);
    ASSERT_EQ(ReadBytes(second.Data(), 1), "R");
    ASSERT_TRUE(WriteBytes(second.Data(), "hello"));
    EXPECT_EQ(ReadBytes(second.Data(), 5), "hello");
    EXPECT_TRUE(ReadBytes(first.Data(), 300000) == Pattern(300000));
    CloseLikeATerminal(first);
    CloseLikeATerminal(second);
    ExpectCleanEnd(first);
    ExpectCleanEnd(second);
}
