// kaltrix against a hostile terminal, line or local user: malformed and endless
// records, peers that never read, planted files and directories. Each case
// runs a real kaltrix with the test as its terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

#include "byte_string.h"
#include "comm_run.h"
#include "fake_modem.h"
#include "modem_list_file.h"
#include "serial_pty.h"
#include "testsupport/sanitizer.h"
#include "testsupport/loopback_listener.h"
#include "pattern.h"
#include "session_steps.h"
#include "corelib/profile.h"
#include "host/session/clipboard.h"
#include "host/session/host_log.h"
#include "host/session/message_pipe_server.h"
#include "host/lines/telnet_filter.h"
#include "testsupport/files.h"
#include "testsupport/in_directory.h"
#include "testsupport/temp_dir.h"

using namespace host;

namespace {

// Sends one record of any size, as only a broken or hostile terminal would.
bool SendRawRecord(Pipes& pipe, const std::string& bytes) {
    int fd = static_cast<int>(pipe.handle) - 1;
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The most memory the process has held so far, in MiB (VmHWM).
double PeakRssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// The peak is printed for the record: a figure to compare, not a timing.
void ReportPeak(const char* what, double mib) {
    std::cout << "kaltrix's peak RSS under " << what << ": " << mib << " MiB" << std::endl;
}

}  // namespace

TEST(HostHostilePeer, MalformedRecordsAreDroppedAndThePipeStays) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    for (std::size_t size : {0, 1025, 65536}) {
        ASSERT_TRUE(SendRawRecord(run.Messages(), std::string(size, 'x'))) << size;
        // A short read of the rest of a long record must not pass for a record.
        ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(TM_PID, 77)));
    }
    Copy(run.Messages(), std::string("still here") + '\0');
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    EXPECT_EQ(pasted, "still here");
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    std::string log = run.Log();
    for (std::size_t size : {0, 1025, 65536})
        EXPECT_EQ(Occurrences(log, "dropped a record of " + std::to_string(size) + " bytes"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "terminal process id 77"), 3u) << log;
    EXPECT_EQ(log.find("closed its message pipe"), std::string::npos) << log;
}

TEST(HostHostilePeer, EndlessUnknownRecordsKeepTheLogSmall) {
    constexpr unsigned records = 300000;
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    for (unsigned i = 0; i < records; ++i)
        ASSERT_TRUE(SendRecord(run.Messages(), PipeMessage::Short(1000 + i % 5000))) << i;
    // The host has read them all once it answers what came after them.
    std::string pasted;
    std::size_t pieces = 0;
    Paste(run.Messages(), pasted, pieces);
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    ExpectCleanEnd(run);
    std::string log = run.Log();
    EXPECT_LT(log.size(), 8192u) << log;
    EXPECT_NE(
        log.find("(" + std::to_string(records - HostLog::RunLines) + " more messages like the last one)"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("terminal acknowledged the close"), std::string::npos) << log;
}

// A telnet server that asks for the terminal type without end and never reads
// our answers: kaltrix stops reading it once the answers back up, so the flood
// stops in the kernel's buffers instead of kaltrix's memory. (Requests for
// the option itself are answered once; its SEND is answered every time.)
TEST(HostHostilePeer, TelnetServerFloodingRequestsKeepsMemoryFlat) {
    using T = TelnetFilter;
    constexpr std::size_t flood = 128 << 20;
    Listener listener;
    CommRun run;
    ConnectTcpData(run, listener, {"--telnet"});
    fcntl(listener.peer, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(listener.Send(Bytes({T::IAC, T::DO, T::OptTerminalType})));
    std::string requests;
    for (int i = 0; i < 10000; ++i)
        requests += Bytes({T::IAC, T::SB, T::OptTerminalType, T::SubSend, T::IAC, T::SE});
    std::size_t sent = 0;
    // Until the flood is out, or kaltrix has taken nothing for a second.
    for (auto idleSince = std::chrono::steady_clock::now();
         sent < flood && std::chrono::steady_clock::now() - idleSince < std::chrono::seconds(1);) {
        ssize_t n = send(listener.peer, requests.data(), requests.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            idleSince = std::chrono::steady_clock::now();
        } else {
            pollfd p{listener.peer, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
    double peak = PeakRssMiB(run.commPid);
    ReportPeak("the telnet request flood", peak);
    EXPECT_LT(sent, flood / 4) << "kaltrix kept reading a server that never reads";
    if (!testsupport::kUnderAddressSanitizer) {
        EXPECT_LT(peak, 32) << sent << " bytes sent";
    }
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr() << run.Log();
}

// A terminal that asks for paste after paste of a full clipboard and never
// reads one: once more than the limit waits for it, its message pipe is
// dropped with a message, and kaltrix's memory stays flat.
TEST(HostHostilePeer, TerminalThatNeverReadsItsPastesIsDropped) {
    CommRun run;
    Connect(run, {"--exec", Peer(), "hold", run.Directory() + "/peer.pid"});
    double started = PeakRssMiB(run.commPid);  // the window toolkit and the modules loaded
    std::string text(Clipboard::MaxCopy - 1, 'p');
    Copy(run.Messages(), text + '\0');
    constexpr int requests = 200;
    std::string paste = PipeMessage::Short(TM_CLIPBOARD, CLIPBOARD_PASTE).Encode();
    int sent = 0;
    while (sent < requests && SendRawRecord(run.Messages(), paste)) ++sent;
    for (int waited = 0; waited < 10000 && run.Log().find("connection is dropped") == std::string::npos;
         waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double peak = PeakRssMiB(run.commPid);
    ReportPeak("unread paste requests", peak);
    EXPECT_NE(run.Log().find("the terminal has left"), std::string::npos) << run.Log();
    if (!testsupport::kUnderAddressSanitizer) {
        EXPECT_LT(peak, started + 6 + MessagePipeServer::OutgoingLimit / (1 << 20));
    }
    // What the terminal sees: the replies it left, then the end of its pipe.
    std::string replies = ReadBytes(run.Messages(), std::size_t{1} << 30, 5000);
    EXPECT_LE(replies.size(), MessagePipeServer::OutgoingLimit);
    EXPECT_EQ(run.Messages().GetStatus(), NP_STATE_CLOSING);
    run.EndTerminal(0);
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr() << run.Log();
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

// Text without end ends the dial at once with a reason, instead of being read
// a byte at a time until the time-out with the processor busy all along.
TEST(HostHostileLine, AModemThatSendsWithoutEndEndsTheDialWithoutBusyWaiting) {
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

// Someone who made the session base first (as a file, a link, or a directory
// of their own) cannot stop kaltrix: it takes a fresh private directory instead
// and leaves what was planted as it was.
TEST(HostHostileUser, PlantedSessionBaseIsRefusedForAFreshPrivateDirectory) {
    enum class Plant { File, Link, StrangersDirectory };
    for (Plant plant : {Plant::File, Plant::Link, Plant::StrangersDirectory}) {
        if (plant == Plant::StrangersDirectory && geteuid() != 0) {
            std::cout << "skipped: a directory of another user needs root to make" << std::endl;
            continue;
        }
        CommRun run;
        std::string runtime = run.Directory() + "/runtime", base = runtime + "/kaltrix";
        std::string elsewhere = run.Directory() + "/elsewhere";
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
        switch (plant) {
            case Plant::File:
                std::ofstream(base) << "planted\n";
                break;
            case Plant::Link:
                ASSERT_EQ(symlink(elsewhere.c_str(), base.c_str()), 0);
                break;
            case Plant::StrangersDirectory:
                ASSERT_EQ(mkdir(base.c_str(), 0777), 0);
                ASSERT_EQ(chown(base.c_str(), 65534, 65534), 0);
                break;
        }
        struct stat planted;
        ASSERT_EQ(lstat(base.c_str(), &planted), 0);
        Connect(run, {"--exec", Peer(), "emit", "1"});
        EXPECT_EQ(run.pipeDirectory.rfind(runtime + "/kaltrix-" + std::to_string(getuid()) + "-", 0), 0u)
            << run.pipeDirectory;
        struct stat session;
        ASSERT_EQ(lstat(run.pipeDirectory.c_str(), &session), 0);
        EXPECT_TRUE(S_ISDIR(session.st_mode));
        EXPECT_EQ(session.st_mode & 0777, 0700u);
        EXPECT_EQ(ReadBytes(run.Data(), 1), Pattern(1));
        CloseLikeATerminal(run);
        EXPECT_EQ(run.ExitCode(), 0) << run.Stderr() << run.Log();
        EXPECT_NE(run.Log().find("will not use " + base), std::string::npos) << run.Log();
        EXPECT_NE(access(run.pipeDirectory.c_str(), F_OK), 0) << "the fresh directory is left behind";
        struct stat after;
        ASSERT_EQ(lstat(base.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_uid, planted.st_uid);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    }
}

// A comm.ini that another user owns or that others may write would choose
// the program a session starts: it is refused in one line, and the program
// its Terminals table names is never run.
TEST(HostHostileUser, CommIniOfAnotherUserOrOpenToOthersIsRefused) {
    enum class Fault { OpenToOthers, StrangersFile };
    for (Fault fault : {Fault::OpenToOthers, Fault::StrangersFile}) {
        if (fault == Fault::StrangersFile && geteuid() != 0) {
            std::cout << "skipped: a file of another user needs root to make" << std::endl;
            continue;
        }
        CommRun run;
        std::string ini = run.Directory() + "/comm.ini";
        std::string name = "Planted VT", program = testsupport::Bin("host_fake_term");
        std::string table =
            Bytes({1, static_cast<int>(name.size() + 1), 0, static_cast<int>(program.size() + 1), 0, 0, 3});
        table += name + '\0' + program + '\0' + Bytes({24, 0, 80, 0, 24, 0, 80, 0});
        {
            ProfileFile profile(ini.c_str(), 0);
            ASSERT_EQ(profile.WriteData("ComServer", "Terminals", table.data(), table.size()), 1u);
        }
        int changed =
            fault == Fault::OpenToOthers ? chmod(ini.c_str(), 0666) : chown(ini.c_str(), 65534, 65534);
        ASSERT_EQ(changed, 0);
        run.Start({"--ini", ini, "--exec", Peer(), "emit", "1"}, {}, name);
        EXPECT_EQ(run.ExitCode(), 1);
        std::string err = run.Stderr();
        EXPECT_EQ(err.rfind("kaltrix: refusing " + ini + ": ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(run.Directory() + "/term/session")) << "the planted program ran";
    }
}

// A kermit and an m2zmodem planted in the directory kaltrix is started in
// (a download's, or one another user prepared) never run: a download with
// C-Kermit or the m2z protocols takes the real programs, from the suite's
// bin/ and PATH, and the profile in that directory gets no "Path".
TEST(HostHostileUser, ProgramsPlantedInTheCurrentDirectoryNeverRun) {
    struct Case {
        const char* protocol;
        const char* sender;
    } cases[] = {
        {"CKERMIT download", "kermit -i -s sent.bin"},
        {"m2z-Zmodem Receive", "sz -q sent.bin"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir here("planted"), far("far"), down("down");
        for (const char* program : {"kermit", "m2zmodem", "rz"}) {
            testsupport::WriteFile(here / program, "#!/bin/sh\ntouch '" + (here / "ran").string() + "'\n");
            std::filesystem::permissions(here / program, std::filesystem::perms::owner_all);
        }
        const std::string ini = (here / "comm.ini").string();
        ProfileFile(ini.c_str(), 0).WriteString("ComServer", "DefDownloadProt", c.protocol);
        const std::string profile = testsupport::ReadFile(ini);
        const std::string sent = testsupport::RandomText(30000, 4);
        testsupport::WriteFile(far / "sent.bin", sent);
        testsupport::InDirectory in(here.path());
        const char* path = std::getenv("PATH");
        CommRun run;
        Connect(run,
                {"--ini", ini, "--download-dir", down.path().string(), "--exec", "/bin/sh", "-c",
                 "cd " + far.path().string() + " && sleep 1 && " + c.sender},
                24, 80, {std::string("PATH=.:") + (path != nullptr ? path : "/usr/bin:/bin")});
        RequestTransfer(run, transfer_records::TransferStartRecord{c.protocol, {}});
        std::optional<transfer_records::TransferStatusRecord> lastStatus;
        std::optional<PipeMessage> end = TransferEnd(run, lastStatus, 60000);
        ASSERT_TRUE(end) << run.Log();
        EXPECT_EQ(end->p1, 1u) << c.protocol << ": " << end->Text();
        EXPECT_EQ(testsupport::ReadFile(down / "sent.bin"), sent) << c.protocol;
        EXPECT_FALSE(testsupport::Exists(here / "ran")) << c.protocol;
        EXPECT_EQ(testsupport::ReadFile(ini), profile) << c.protocol;
        CloseLikeATerminal(run);
        ExpectCleanEnd(run);
    }
}
