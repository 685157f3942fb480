// Serial consoles and equipment as their users meet them through kaltrix: the
// device's lock file that the other serial programs respect, taken, refused
// to a second program and gone on every way out; the maps, the local echo and
// the pacing of what is sent, seen by a far end that records the bytes and
// when they came.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "comm_run.h"
#include "host/lines/serial_devices.h"
#include "host/lines/uucp_lock.h"
#include "serial_pty.h"
#include "session_steps.h"
#include "testsupport/files.h"
#include "testsupport/program_run.h"
#include "testsupport/socat_cable.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait_for.h"

namespace fs = std::filesystem;
using host::UucpLock;

namespace {

// The file a session on this pty is expected to hold. The name is worked out by the code under
// test, and the UucpLockName test checks that against fixed strings.
std::string LockFile(const SerialPty& pty) { return "/var/lock/" + UucpLock::FileName(pty.device); }

// A process that has ended and been reaped: its number names nobody.
pid_t GonePid() {
    pid_t pid = fork();
    // _exit leaves without running the exit handlers or flushing the output buffers the child
    // inherited from the test program.
    if (pid == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child stays in the process table and its number still
    // counts as taken, so the lock would not look stale.
    waitpid(pid, &status, 0);
    return pid;
}

TEST(UucpLockName, IsThePathBelowDevWithItsSlashes) {
    // Neither device exists, so the name must come from the path alone. The slash left after
    // "/dev/" becomes an underscore, as in pts_no-such.
    EXPECT_EQ(UucpLock::FileName("/dev/ttyUSB0-not-there"), "LCK..ttyUSB0-not-there");
    EXPECT_EQ(UucpLock::FileName("/dev/pts/no-such"), "LCK..pts_no-such");
    SerialPty pty;
    ASSERT_GE(pty.master, 0);
    ASSERT_EQ(pty.device.rfind("/dev/pts/", 0), 0u);
    // The prefix checked above, "/dev/pts/", is nine characters long, so substr(9) leaves the
    // number of the pty.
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
    // The mask removes the file type and keeps the permission bits. Others may read the lock,
    // which they need to do to learn who holds it, but not change it.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    char text[16];
    // The number is right-aligned in ten columns and followed by a newline: process 1234 is
    // written as six spaces, "1234" and the newline, 11 bytes in all.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(first.commPid));
    EXPECT_EQ(testsupport::ReadFile(lock), text);

    CommRun second;
    second.Start({"--line", pty.device});
    EXPECT_EQ(second.ExitCode(), 1);
    // The whole message is compared. It has to name the process found in the lock, the first
    // kaltrix, and the lock file itself.
    EXPECT_EQ(second.Stderr(), "kaltrix: " + pty.device + " is in use by process " + std::to_string(first.commPid) +
                                   " (kaltrix) (lock file " + lock + ")\n");
    EXPECT_TRUE(fs::exists(lock)) << "the refused program leaves the first one's lock alone";

    kill(first.commPid, SIGTERM);
    CloseLikeATerminal(first);
    // The file is looked for only after the process has ended; before that it might still be on
    // its way out.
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
    // SIGKILL cannot be caught, so the terminal has no chance to say goodbye. Kaltrix has to
    // notice the loss by itself and still remove its lock.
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
    // Written in the same form as a real lock, so the dead process is the only thing wrong with
    // it.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(GonePid()));
    testsupport::WriteFile(lock, text);
    CommRun run;
    Connect(run, {"--line", pty.device});
    // The lock is there again with other contents: the stale one was replaced and not merely
    // ignored.
    EXPECT_NE(testsupport::ReadFile(lock), text) << run.Log();
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
    EXPECT_FALSE(fs::exists(lock));
}

// The far end of the pty reads what arrives, each byte with its time.
struct TimedBytes {
    std::string bytes;
    // Runs alongside bytes: times[i] is when bytes[i] was read.
    std::vector<std::chrono::steady_clock::time_point> times;
};
// Reads one byte at a time so that each gets a time of its own. It may return fewer than `count`
// bytes when the time runs out, so a caller must check the bytes before it indexes the times.
TimedBytes ReadTimed(int master, std::size_t count) {
    TimedBytes got;
    pollfd p{master, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    // poll waits at most a second, so the deadline is looked at again even when nothing arrives.
    // An error from poll ends the loop.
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
    // crcrlf turns the CR into CR LF and ignlf drops the LF that came from the device. The LF made
    // by the first map survives the second, so four bytes in give four different bytes out.
    EXPECT_EQ(ReadBytes(run.Data(), 4), "a\r\nb") << run.Log();
    ASSERT_TRUE(WriteBytes(run.Data(), "x\r\x7f"));
    // On the way out crlf turns the CR into LF, and delbs turns DEL (0x7f) into a backspace.
    EXPECT_EQ(ReadMaster(pty.master, 3), "x\n\b");
    // The echo is made from the typed keys and not from the mapped bytes: CR shows as CR LF, and
    // DEL as backspace, space, backspace, which rubs out a character. That makes 1 + 2 + 3 = 6
    // bytes.
    EXPECT_EQ(ReadBytes(run.Data(), 6), "x\r\n\b \b") << "what was typed, shown as typed";
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
}

// The same from comm.ini's application of the device, what the command line
// leaves out; a value that does not parse is said and left out.
TEST(LineTreatment, TheDevicesOwnSettingsInCommIniFillInWhatTheCommandLineLeavesOut) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    const fs::path settings = fs::path(run.Directory()) / "config/kaltrix";
    fs::create_directories(settings);
    // Both directories are set to the owner alone, whatever the umask gave them when they were
    // created.
    fs::permissions(settings.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(settings, fs::perms::owner_all, fs::perm_options::replace);
    // The section is named after the device, so it is written once the pty is known and before
    // kaltrix starts. OMap is the one value that does not parse.
    testsupport::WriteFile(settings / "comm.ini", "[Line " + pty.device + "]\nLocalEcho=1\nIMap=crcrlf\nOMap=sideways\nCharDelay=5\n");
    Connect(run, {"--line", pty.device});
    ASSERT_EQ(write(pty.master, "a\r", 2), 2);
    EXPECT_EQ(ReadBytes(run.Data(), 3), "a\r\n") << run.Log();
    ASSERT_TRUE(WriteBytes(run.Data(), "x\r"));
    EXPECT_EQ(ReadMaster(pty.master, 2), "x\r") << "the damaged OMap is left out";
    EXPECT_EQ(ReadBytes(run.Data(), 3), "x\r\n") << "echoed";
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
    // The damaged value does not stop the session; it is reported with its section, key and value.
    // The error output is read after the program has ended.
    EXPECT_NE(run.Stderr().find("left out of comm.ini: [Line " + pty.device + "] OMap: unknown map sideways"),
              std::string::npos)
        << run.Stderr();
}

TEST(LineTreatment, PastedTextIsPacedByCharacterAndByLine) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device, "--char-delay", "40", "--line-delay", "250"});
    ASSERT_TRUE(WriteBytes(run.Data(), "ab\rc"));
    TimedBytes got = ReadTimed(pty.master, 4);
    // Must hold before the gaps are measured, since gap() indexes the times up to the fourth byte.
    ASSERT_EQ(got.bytes, "ab\rc") << run.Log();
    using std::chrono::milliseconds;
    // The time between byte i - 1 and byte i, so i starts at 1.
    auto gap = [&](int i) { return std::chrono::duration_cast<milliseconds>(got.times[i] - got.times[i - 1]); };
    // Lower bounds only: a loaded machine may be slower, never faster.
    EXPECT_GE(gap(1), milliseconds(35));
    EXPECT_GE(gap(2), milliseconds(35));
    // The line delay comes on top of the character delay: 250 + 40 = 290ms after the CR, less 10ms
    // for imprecise timing. The gaps above are 40ms less 5.
    EXPECT_GE(gap(3), milliseconds(280)) << "after the line end";
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();
}

// An equipment test as a script runs it under --term none, with kaltrix under
// strace so the controls can be seen reaching the device: a pseudo-terminal
// takes a break (TIOCSBRK, then TIOCCBRK after the length asked) but has no
// modem lines, so DTR and RTS are refused and the script is told 0, and the
// inputs are unknown (""); the speed it sets is the device's.
struct EquipmentRun {
    testsupport::ProgramResult result;
    std::string calls;  // the ioctls kaltrix made, as strace wrote them
    // Stays zeroed when the settings could not be read.
    DeviceSettings settings{};  // the device's while the script greets the board
};

// RunProgram blocks until the script ends, so a second thread plays the board at the other end of
// the pty. With `prompt` false the board hears the greeting and stays silent.
EquipmentRun RunEquipmentScript(const std::string& script, bool prompt) {
    SerialPty pty;
    testsupport::TempDir dir("equipment");
    testsupport::WriteFile(dir / "test.rex", script);
    // Set by this thread and read by the board's. It lets the board stop when the script ends
    // without a greeting; otherwise join would wait forever.
    std::atomic<bool> done{false};
    EquipmentRun run;
    // The board reads the device's settings when the script's greeting comes
    // (kaltrix gives the device its own back when it ends).
    std::thread board([&] {
        std::string heard;
        while (!done && heard.find("hello\r") == std::string::npos) heard += ReadMaster(pty.master, 1, 100);
        if (std::optional<DeviceSettings> settings = pty.Settings()) run.settings = *settings;
        if (prompt && !done) (void)!write(pty.master, "login: ", 7);
    });
    run.result = testsupport::RunProgram(
        {"strace", "-f", "-e", "trace=ioctl", "-o", (dir / "ioctl.log").string(), testsupport::Bin("kaltrix"),
         "--term", "none", "--script", (dir / "test.rex").string(), "--line", pty.device},
        {.cwd = dir.path(), .limit = testsupport::kHangBound, .captureError = true,
         .environment = {"XDG_RUNTIME_DIR=" + dir.path().string(), "XDG_CONFIG_HOME=" + (dir / "config").string()}});
    done = true;
    // The thread holds references to run, done and pty, so it must end before this function
    // returns. The join also makes the settings it stored visible here.
    board.join();
    run.calls = testsupport::ReadFile(dir / "ioctl.log");
    return run;
}

TEST(EquipmentScript, BreaksSetsTheLinesAndSpeedWaitsForThePromptAndEndsWithItsCode) {
    const std::string script =
        "say 'break' CommBreak(120)\n"
        "say 'dtr' CommSetLine('DTR', 0) CommSetLine('dtr', 1)\n"
        "say 'rts' CommSetLine('RTS', 0)\n"
        "say 'inputs [' || CommLineState() || ']'\n"
        "say 'speed' CommSpeed(9600) CommSpeed()\n"
        "call CommSend 'hello' || '0d'x\n"
        "if CommWaitFor('login:', 20) then exit 0\n"
        "exit 3\n";
    // The board sends its prompt, so an exit code of 0 also shows that CommWaitFor saw "login:";
    // the script would otherwise reach its exit 3.
    EquipmentRun run = RunEquipmentScript(script, true);
    ASSERT_TRUE(run.result.finished) << run.result.err;
    EXPECT_EQ(run.result.ExitCode(), 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.result.out, "break 1\ndtr 0 0\nrts 0\ninputs []\nspeed 9600 9600\n") << run.result.err;
    const std::size_t on = run.calls.find("TIOCSBRK"), off = run.calls.find("TIOCCBRK");
    EXPECT_NE(on, std::string::npos) << run.calls;
    // Needed beside the comparison below: npos is the largest value there is, so a missing
    // TIOCCBRK would pass as coming later.
    EXPECT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
    EXPECT_NE(run.calls.find("TIOCMGET"), std::string::npos) << "DTR was asked of the device";
    // The script sets the speed before it sends the greeting, so the board finds 9600 when it
    // looks.
    EXPECT_EQ(run.settings.outputSpeed, 9600u);
}

TEST(EquipmentScript, WithoutThePromptTheScriptsCodeIsKaltrixs) {
    EquipmentRun run = RunEquipmentScript("call CommSend 'hello' || '0d'x\nif CommWaitFor('login:', 1) then exit 0\nexit 3\n", false);
    ASSERT_TRUE(run.result.finished);
    // strace ends with the code of the program it ran, so this 3 has come from the script through
    // kaltrix and then through strace.
    EXPECT_EQ(run.result.ExitCode(), 3) << run.result.err;
}

// The terminal's command keys come as TM_LINE_CONTROL; each is answered on
// the status line.
TEST(LineControlKeys, EachIsAnsweredWithTheLinesStateOrWhyNot) {
    SerialPty pty;
    ASSERT_GE(pty.slave, 0);
    CommRun run;
    Connect(run, {"--line", pty.device});
    // Sends one control and returns the text of the next TM_LINE_STATE, passing over up to 20
    // records of other kinds. When none comes, it returns a text that matches no expected answer,
    // so the comparison fails readably.
    auto ask = [&](std::uint32_t control, const std::string& text = "") {
        EXPECT_TRUE(SendRecord(run.Messages(), PipeMessage::Long(TM_LINE_CONTROL, control, 0, text.data(), text.size())));
        for (int i = 0; i < 20; ++i) {
            std::optional<PipeMessage> record = ReadRecord(run.Messages());
            if (!record) break;
            if (record->code == TM_LINE_STATE) return record->Text();
        }
        return std::string("(no TM_LINE_STATE)");
    };
    EXPECT_EQ(ask(LINE_BREAK), "break sent");
    // The reason is the system's text for ENOTTY, which a pseudo-terminal gives for modem lines it
    // does not have.
    EXPECT_EQ(ask(LINE_TOGGLE_DTR), "cannot drop DTR on " + pty.device + ": Inappropriate ioctl for device");
    // DTR is still shown after the refused toggle: the state changes only when the device has
    // taken the change.
    EXPECT_EQ(ask(LINE_SET_SERIAL, "9600 8N2"), "DTR RTS | inputs unknown  9600 8N2");
    std::optional<DeviceSettings> settings = pty.Settings();
    ASSERT_TRUE(settings);
    // Asked of the pty itself, so the new speed has reached the device and is not just shown on
    // the status line.
    EXPECT_EQ(settings->outputSpeed, 9600u);
    EXPECT_EQ(ask(LINE_SET_SERIAL, "fast"),
              "not a bit rate, framing (8N1) or flow control (none, rtscts, xonxoff): fast");
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    run.Wait();

    CommRun program;
    Connect(program, {"--exec", "/bin/cat"});
    EXPECT_TRUE(SendRecord(program.Messages(), PipeMessage::Short(TM_LINE_CONTROL, LINE_BREAK)));
    std::optional<PipeMessage> state;
    for (int i = 0; i < 20 && (!state || state->code != TM_LINE_STATE); ++i) state = ReadRecord(program.Messages());
    ASSERT_TRUE(state);
    // A program on a pipe or pty is no serial line, so the control is answered with an explanation
    // and the session goes on.
    EXPECT_EQ(state->Text(), "this line has no break, DTR or RTS (only a serial line has)");
    kill(program.commPid, SIGTERM);
    CloseLikeATerminal(program);
    program.Wait();
}

// The next TM_LINE_STATE; a record that is not one is skipped.
std::optional<PipeMessage> NextLineState(CommRun& run) {
    // The count keeps a stream of other records from holding the test up forever. An empty result
    // means that no state came.
    for (int i = 0; i < 50; ++i) {
        std::optional<PipeMessage> record = ReadRecord(run.Messages());
        if (!record) return std::nullopt;
        if (record->code == TM_LINE_STATE) return record;
    }
    return std::nullopt;
}

TEST(Reconnect, ADeviceThatGoesIsWaitedForAndTheSessionGoesOnWhenItIsBack) {
    testsupport::TempDir dir("reconnect");
    testsupport::SocatCable cable;
    cable.Plug(dir.path());
    ASSERT_TRUE(fs::exists(cable.device)) << testsupport::ReadFile(dir / "socat.log");
    CommRun run;
    Connect(run, {"--line", cable.device, "--reconnect"});
    // O_NOCTTY keeps the opened terminal from becoming the controlling terminal of the test
    // program.
    int peer = open(cable.peer.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(write(peer, "one", 3), 3);
    EXPECT_EQ(ReadBytes(run.Data(), 3), "one") << run.Log();
    // This descriptor belongs to the cable about to go. After the next Plug the peer has to be
    // opened anew by its path.
    close(peer);

    cable.Unplug();
    std::optional<PipeMessage> away = NextLineState(run);
    ASSERT_TRUE(away) << run.Log();
    EXPECT_EQ(away->Text(), "waiting for " + cable.device);
    // p1 tells the two states apart for the terminal: 1 while the device is away, 0 once it is
    // back.
    EXPECT_EQ(away->p1, 1u);

    cable.Plug(dir.path());
    std::optional<PipeMessage> back = NextLineState(run);
    ASSERT_TRUE(back) << run.Log();
    // Only the beginning is compared, as more may follow it.
    EXPECT_EQ(back->Text().rfind(cable.device + " is back", 0), 0u) << back->Text();
    EXPECT_EQ(back->p1, 0u);
    peer = open(cable.peer.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(write(peer, "two", 3), 3);
    EXPECT_EQ(ReadBytes(run.Data(), 3), "two") << run.Log();
    // Sending is tried as well as receiving, since both directions have to move to the device as
    // newly opened.
    ASSERT_TRUE(WriteBytes(run.Data(), "up"));
    EXPECT_EQ(ReadMaster(peer, 2), "up");
    close(peer);
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    // An outage that was waited out is no error, so the session ends with 0.
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr();
}

TEST(Reconnect, WithoutItADeviceThatGoesEndsTheSessionWithTheReason) {
    testsupport::TempDir dir("noreconnect");
    testsupport::SocatCable cable;
    cable.Plug(dir.path());
    CommRun run;
    Connect(run, {"--line", cable.device});
    cable.Unplug();
    std::optional<PipeMessage> closed = ReadRecord(run.Messages());
    ASSERT_TRUE(closed);
    // Without --reconnect the first record after the loss says that the line is closed, with no
    // waiting state before it.
    EXPECT_EQ(closed->code, TM_LINE_CLOSED);
    kill(run.commPid, SIGTERM);
    CloseLikeATerminal(run);
    // The loss of the device decides the code, even though the SIGTERM above comes afterwards.
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Stderr().rfind("kaltrix: " + cable.device + ": ", 0), 0u) << run.Stderr();
}

// A sysfs and /dev of the test's own: a USB adapter with its by-id link, a
// PC port that exists, an 8250 placeholder without a UART and a console.
TEST(SerialDeviceList, NamesEachRealPortWithItsDriverMakerAndStableName) {
    testsupport::TempDir root("devices");
    const fs::path sys = root / "sys", dev = root / "dev";
    auto make = [](const fs::path& dir) { fs::create_directories(dir); };
    auto text = [](const fs::path& file, const std::string& value) { testsupport::WriteFile(file, value + "\n"); };
    // The maker and product files lie two levels above the tty's directory, so the lister has to
    // climb from the device to find them.
    const fs::path usb = sys / "devices/pci0/usb1/1-1", usbTty = usb / "1-1:1.0/ttyUSB0";
    make(usbTty);
    text(usb / "idVendor", "0403");
    text(usb / "idProduct", "6001");
    text(usb / "manufacturer", "FTDI");
    text(usb / "product", "FT232R USB UART");
    make(sys / "bus/usb-serial/drivers/ftdi_sio");
    // The driver is known by the last part of this link's target, here ftdi_sio.
    fs::create_directory_symlink(sys / "bus/usb-serial/drivers/ftdi_sio", usbTty / "driver");
    const fs::path pc = sys / "devices/platform/serial8250";
    make(pc);
    make(sys / "bus/platform/drivers/serial8250");
    fs::create_directory_symlink(sys / "bus/platform/drivers/serial8250", pc / "driver");
    make(sys / "class/tty/ttyUSB0");
    fs::create_directory_symlink(usbTty, sys / "class/tty/ttyUSB0/device");
    for (const char* port : {"ttyS0", "ttyS1"}) {
        make(sys / "class/tty" / port);
        // Both ports point to the same platform device, driver included. Only the type files below
        // tell the real port from the placeholder, whose type is 0.
        fs::create_directory_symlink(pc, sys / "class/tty" / port / "device");
    }
    text(sys / "class/tty/ttyS0/type", "4");
    text(sys / "class/tty/ttyS1/type", "0");
    // The console gets no device link, and it must not appear in the list.
    make(sys / "class/tty/console");
    make(dev / "serial/by-id");
    // The link is relative: from serial/by-id, two levels up is dev. Its target is never created
    // here, so the stable name has to be matched through the link's text.
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");

    EXPECT_EQ(host::DescribeSerialDevices(host::ListSerialDevices(sys.string(), dev.string())),
              (dev / "ttyS0").string() + "  driver serial8250\n" + (dev / "ttyUSB0").string() +
                  "  driver ftdi_sio  FTDI FT232R USB UART (0403:6001)\n    " +
                  (dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0").string() + "\n");
    EXPECT_EQ(host::DescribeSerialDevices({}), "no serial devices found\n");
    // The machine's own list, whatever it holds, is printed and ends well.
    testsupport::ProgramResult listed = testsupport::RunProgram({testsupport::Bin("kaltrix"), "--list-devices"});
    // What the machine has is unknown, so only success and some output can be asked for; an empty
    // list prints a line too.
    EXPECT_EQ(listed.ExitCode(), 0);
    EXPECT_FALSE(listed.out.empty());
}

TEST(LineTreatment, AnUnknownMapIsRefusedWithTheNamesThereAre) {
    CommRun run;
    // One unknown name refuses the whole option, though crlf before it is valid. In comm.ini the
    // same mistake only leaves the setting out.
    run.Start({"--imap", "crlf,sideways", "--exec", "/bin/true"});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Stderr(),
              "kaltrix: option --imap: unknown map sideways (crlf, crcrlf, igncr, lfcr, lfcrlf, ignlf, bsdel, delbs)\n");
}

}  // namespace
