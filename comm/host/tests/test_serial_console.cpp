// Serial consoles and equipment as their users meet them through kaltrix: the
// device's lock file that the other serial programs respect, taken, refused
// to a second program and gone on every way out; the maps, the local echo and
// the pacing of what is sent, seen by a far end that records the bytes and
// when they came.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "comm_run.h"
#include "host/lines/uucp_lock.h"
#include "serial_pty.h"
#include "session_steps.h"
#include "testsupport/files.h"
#include "testsupport/wait_for.h"

namespace fs = std::filesystem;
using host::UucpLock;

namespace {

std::string LockFile(const SerialPty& pty) { return "/var/lock/" + UucpLock::FileName(pty.device); }

// A process that has ended and been reaped: its number names nobody.
pid_t GonePid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(UucpLockName, IsThePathBelowDevWithItsSlashes) {
    EXPECT_EQ(UucpLock::FileName("/dev/ttyUSB0-not-there"), "LCK..ttyUSB0-not-there");
    EXPECT_EQ(UucpLock::FileName("/dev/pts/no-such"), "LCK..pts_no-such");
    SerialPty pty;
    ASSERT_GE(pty.master, 0);
    ASSERT_EQ(pty.device.rfind("/dev/pts/", 0), 0u);
    EXPECT_EQ(UucpLock::FileName(pty.device), "LCK..pts_" + pty.device.substr(9));
}

TEST(SerialLock, ASessionHoldsItAndASecondKaltrixIsRefusedWithTheFirstsProcess) {
    if (access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock is not writable here";
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun first;
    Connect(first, {"--line", pty.device});
    const std::string lock = LockFile(pty);
    struct stat info {};
    ASSERT_EQ(stat(lock.c_str(), &info), 0) << first.Log();
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(first.commPid));
    EXPECT_EQ(testsupport::ReadFile(lock), text);

    CommRun second;
    second.Start({"--line", pty.device});
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(second.Stderr(), "kaltrix: " + pty.device + " is in use by process " + std::to_string(first.commPid) +
                                   " (kaltrix) (lock file " + lock + ")\n");
    EXPECT_TRUE(fs::exists(lock)) << "the refused program leaves the first one's lock alone";

    kill(first.commPid, SIGTERM);
    CloseLikeATerminal(first);
    first.Wait();
    EXPECT_FALSE(fs::exists(lock)) << "gone after SIGTERM";
}

TEST(SerialLock, GoesWhenTheTerminalCrashes) {
    if (access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock is not writable here";
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device});
    ASSERT_TRUE(fs::exists(LockFile(pty)));
    kill(run.terminalPid, SIGKILL);
    ASSERT_TRUE(run.Wait());
    EXPECT_FALSE(fs::exists(LockFile(pty)));
}

TEST(SerialLock, AStaleLockOfADeadProcessIsRemovedAndTheSessionStarts) {
    if (access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock is not writable here";
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    const std::string lock = LockFile(pty);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(GonePid()));
    testsupport::WriteFile(lock, text);
    CommRun run;
    Connect(run, {"--line", pty.device});
    EXPECT_NE(testsupport::ReadFile(lock), text) << run.Log();
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
    EXPECT_FALSE(fs::exists(lock));
}

// The far end of the pty reads what arrives, each byte with its time.
struct TimedBytes {
    std::string bytes;
    std::vector<std::chrono::steady_clock::time_point> times;
};
TimedBytes ReadTimed(int master, std::size_t count) {
    TimedBytes got;
    pollfd p{master, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    while (got.bytes.size() < count && std::chrono::steady_clock::now() < end && poll(&p, 1, 1000) >= 0) {
        char c;
        if (!(p.revents & POLLIN) || read(master, &c, 1) != 1) continue;
        got.bytes += c;
        got.times.push_back(std::chrono::steady_clock::now());
    }
    return got;
}

TEST(LineTreatment, MapsChangeBothWaysAndTheLocalEchoShowsWhatIsTyped) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device, "--imap", "crcrlf,ignlf", "--omap", "crlf,delbs", "--local-echo"});
    ASSERT_EQ(write(pty.master, "a\rb\n", 4), 4);
    EXPECT_EQ(ReadBytes(run.Data(), 4), "a\r\nb") << run.Log();
    ASSERT_TRUE(WriteBytes(run.Data(), "x\r\x7f"));
    EXPECT_EQ(ReadMaster(pty.master, 3), "x\n\b");
    EXPECT_EQ(ReadBytes(run.Data(), 6), "x\r\n\b \b") << "what was typed, shown as typed";
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
}

TEST(LineTreatment, PastedTextIsPacedByCharacterAndByLine) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device, "--char-delay", "40", "--line-delay", "250"});
    ASSERT_TRUE(WriteBytes(run.Data(), "ab\rc"));
    TimedBytes got = ReadTimed(pty.master, 4);
    ASSERT_EQ(got.bytes, "ab\rc") << run.Log();
    using std::chrono::milliseconds;
    auto gap = [&](int i) { return std::chrono::duration_cast<milliseconds>(got.times[i] - got.times[i - 1]); };
    // Lower bounds only: a loaded machine may be slower, never faster.
    EXPECT_GE(gap(1), milliseconds(35));
    EXPECT_GE(gap(2), milliseconds(35));
    EXPECT_GE(gap(3), milliseconds(280)) << "after the line end";
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
}

TEST(LineTreatment, AnUnknownMapIsRefusedWithTheNamesThereAre) {
    CommRun run;
    run.Start({"--imap", "crlf,sideways", "--exec", "/bin/true"});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Stderr(),
              "kaltrix: option --imap: unknown map sideways (crlf, crcrlf, igncr, lfcr, lfcrlf, ignlf, bsdel, delbs)\n");
}

}  // namespace
