/*
 * Drives a serial line through termios2 and the tty ioctls, with buffered reads and writes timed
 * by poll. Setting calls read the kernel's settings, change their own bits and write the whole
 * back, so the other bits survive. What termios cannot hold sits in a process-wide map keyed by
 * descriptor, under one mutex. OpenPort starts a fresh entry and ClosePort erases it, while an
 * adopted descriptor gets a default entry on first use. Most operations overwrite rc, so a caller
 * must look at it before making the next call.
 */
#include "corelib/com_port.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The part of the driver's state that termios does not hold, per descriptor.
// The line's counters as one of the reports last read them; none before its first call.
struct CounterBase {
    bool set = false;
    serial_icounter_struct counts{};
};

struct LineState {
    uint16_t writeTimeout = 5999;  // 60 s
    uint16_t readTimeout = 99;     // 1 s
    uint8_t handshake = DCB_DTR_CONTROL;
    uint8_t flowReplace = DCB_RTS_CONTROL;
    uint8_t timeoutFlags = DCB_READ_NORMAL;
    uint8_t errorChar = 0;
    uint8_t breakChar = 0;
    bool breakOn = false;
    // Two bases, so that asking for the error word does not swallow changes the event word has yet
    // to report, and the other way round.
    CounterBase errorBase, eventBase;
    bool saved = false;  // settings found by OpenPort, restored on close
    termios2 original{};
};

std::mutex linesLock;
std::map<int, LineState> lines;

// Runs change on the descriptor's state with the lock held and passes on its result. The lookup
// creates a default entry for a descriptor not seen before. change must not call WithLine itself,
// because the mutex is not recursive.
template <class Change>
auto WithLine(int fd, Change change) {
    std::lock_guard<std::mutex> guard(linesLock);
    return change(lines[fd]);
}

// Bytes the line discipline buffers each way; Linux does not report it.
constexpr uint16_t QueueSize = 4096;
// Writes go out in pieces no larger than the room poll promises.
constexpr unsigned long WriteChunk = 256;

// Must follow the failed call directly, before another call can alter errno. Errno(-1) fetches
// errno without a result to test.
unsigned long Errno(long result) { return result < 0 ? static_cast<unsigned long>(errno) : 0; }

int TimeoutMs(uint16_t units) { return (units + 1) * 10; }

unsigned short Clamp16(int value) {
    return static_cast<unsigned short>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

// Tests for a difference, not for a larger value, so a counter that has wrapped round still shows
// as changed.
bool Grew(int now, int before) { return now != before; }

unsigned short ErrorWord(const serial_icounter_struct& now, const serial_icounter_struct& base) {
    unsigned short word = 0;
    if (Grew(now.buf_overrun, base.buf_overrun)) word |= COMERR_RX_OVERRUN;
    if (Grew(now.overrun, base.overrun)) word |= COMERR_HW_OVERRUN;
    if (Grew(now.parity, base.parity)) word |= COMERR_PARITY;
    if (Grew(now.frame, base.frame)) word |= COMERR_FRAMING;
    return word;
}

unsigned short EventWord(const serial_icounter_struct& now, const serial_icounter_struct& base) {
    unsigned short word = 0;
    if (Grew(now.rx, base.rx)) word |= COMEVT_RECEIVED;
    if (Grew(now.tx, base.tx)) word |= COMEVT_SENT;
    if (Grew(now.cts, base.cts)) word |= COMEVT_CTS;
    if (Grew(now.dsr, base.dsr)) word |= COMEVT_DSR;
    if (Grew(now.dcd, base.dcd)) word |= COMEVT_DCD;
    if (Grew(now.brk, base.brk)) word |= COMEVT_BREAK;
    if (ErrorWord(now, base)) word |= COMEVT_ERROR;
    if (Grew(now.rng, base.rng)) word |= COMEVT_RING;
    return word;
}

// The report `word` makes of what changed since the base (nothing at the
// first call); the counters now become the base.
unsigned short SinceBase(CounterBase& base, const serial_icounter_struct& now,
                         unsigned short (*word)(const serial_icounter_struct&,
                                                const serial_icounter_struct&)) {
    unsigned short report = base.set ? word(now, base.counts) : 0;
    base = {true, now};
    return report;
}

// Leaves the speed, the stop bits and CRTSCTS as they were found.
void MakeRaw(termios2& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void ResolvePortPath(const char* name, char* path, size_t room) {
    int number = 0;
    char tail = 0;
    // The %c catches trailing text: "COM3" converts one item and becomes /dev/ttyS2, while "COM3x"
    // converts two and ends up as /dev/COM3x.
    if (std::sscanf(name, "COM%d%c", &number, &tail) == 1 && number > 0)
        std::snprintf(path, room, "/dev/ttyS%d", number - 1);
    else if (std::strchr(name, '/'))
        std::snprintf(path, room, "%s", name);
    else
        std::snprintf(path, room, "/dev/%s", name);
}

}  // namespace

ComPort::ComPort(const char* name, char open) {
    SetPort(name);
    if (open) OpenPort();
}

// opened stays 0, so the destructor neither closes the adopted descriptor nor touches its
// settings. rc tells whether the control block could be read.
ComPort::ComPort(unsigned long adopted) : handle(adopted) { GetPortDCB(); }

ComPort::~ComPort() { ClosePort(); }

ComPort& ComPort::operator=(const ComPort& other) {
    if (this == &other) return *this;
    // Must come before handle is overwritten, or a line this object owns would stay open with its
    // old settings never restored. The self-assignment test above keeps this from closing the very
    // line being copied.
    ClosePort();
    std::memcpy(portName, other.portName, sizeof portName);
    handle = other.handle;
    opened = 0;
    dcb = other.dcb;
    lineControl = other.lineControl;
    rc = other.rc;
    count = other.count;
    bps = other.bps;
    queueInfo = other.queueInfo;
    bitRate = other.bitRate;
    return *this;
}

void ComPort::SetPort(const char* name) { std::snprintf(portName, sizeof portName, "%s", name ? name : ""); }

unsigned long ComPort::OpenPort() {
    ClosePort();
    char path[sizeof portName + 16];
    ResolvePortPath(portName, path, sizeof path);
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal. Blocking mode returns below, once the raw settings have
    // turned CLOCAL on.
    int port = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0) return rc = Errno(port);
    termios2 settings;
    // TIOCEXCL does not stop a privileged opener; the flock stops every
    // program that asks for the line the same way.
    if (ioctl(port, TIOCEXCL) < 0 || ioctl(port, TCGETS2, &settings) < 0) {
        // Taken before close, which may change errno.
        rc = Errno(-1);
        ::close(port);
        return rc;
    }
    if (flock(port, LOCK_EX | LOCK_NB) < 0) {
        // A lock held elsewhere is reported as EBUSY, the code that open itself gives for a line
        // in exclusive mode.
        rc = errno == EWOULDBLOCK ? EBUSY : Errno(-1);
        ::close(port);
        return rc;
    }
    termios2 raw = settings;
    MakeRaw(raw);
    int flags = fcntl(port, F_GETFL);
    if (ioctl(port, TCSETS2, &raw) < 0 || flags < 0 || fcntl(port, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        rc = Errno(-1);
        // The raw settings may already be in force when fcntl fails, so the found ones are put
        // back.
        ioctl(port, TCSETS2, &settings);
        ::close(port);
        return rc;
    }
    WithLine(port, [&](LineState& line) {
        // The system reuses descriptor numbers, so an entry left under this number by an earlier
        // line must not show through.
        line = LineState{};
        line.saved = true;
        line.original = settings;
        return 0;
    });
    handle = static_cast<unsigned long>(port);
    opened = 1;
    // Sets rc, and with it the value OpenPort returns.
    GetPortDCB();
    return rc;
}

void ComPort::ClosePort() {
    if (!opened) return;
    // All this happens before close, because another thread may be given the same number the
    // moment it is free. The settings go back first, since erase destroys the entry and leaves
    // line dangling.
    WithLine(fd(), [&](LineState& line) {
        if (line.saved) ioctl(fd(), TCSETS2, &line.original);
        lines.erase(fd());
        return 0;
    });
    // Exclusive mode belongs to the terminal, not to the descriptor, so it would outlast this
    // close if another process still held the line open.
    ioctl(fd(), TIOCNXCL);
    ::close(fd());
    opened = 0;
    // fd() turns this into -1, so later calls fail with EBADF instead of reaching some other file.
    handle = ~0UL;
}

// Merges two sources into dcb: the flow control bits and characters come from termios, the rest
// from the stored state. If termios cannot be read, dcb keeps its old contents.
void ComPort::GetPortDCB() {
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return;
    WithLine(fd(), [&](LineState& line) {
        bool rtscts = t.c_cflag & CRTSCTS;
        dcb.writeTimeout = line.writeTimeout;
        dcb.readTimeout = line.readTimeout;
        dcb.handshake =
            static_cast<uint8_t>((line.handshake & ~DCB_CTS_OUTPUT) | (rtscts ? DCB_CTS_OUTPUT : 0));
        // With the default 0x40 stored and IXON on, this gives 0x41 while CRTSCTS is off and 0x81
        // while it is on.
        dcb.flowReplace = static_cast<uint8_t>(
            (line.flowReplace & ~(DCB_XON_TRANSMIT | DCB_XON_RECEIVE | 0xC0)) |
            ((t.c_iflag & IXON) ? DCB_XON_TRANSMIT : 0) | ((t.c_iflag & IXOFF) ? DCB_XON_RECEIVE : 0) |
            (rtscts ? DCB_RTS_INPUT : (line.flowReplace & 0xC0)));
        dcb.timeoutFlags = line.timeoutFlags;
        dcb.errorChar = line.errorChar;
        dcb.breakChar = line.breakChar;
        dcb.xonChar = t.c_cc[VSTART];
        dcb.xoffChar = t.c_cc[VSTOP];
        dcb.padding = 0;
        return 0;
    });
}

unsigned long ComPort::SetPortDCB() {
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return rc;
    // CRTSCTS covers both directions, so asking for either half turns on both, and GetPortDCB then
    // reports both.
    bool rtscts = (dcb.handshake & DCB_CTS_OUTPUT) || (dcb.flowReplace & 0xC0) == DCB_RTS_INPUT;
    t.c_cflag = rtscts ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
    t.c_iflag = (dcb.flowReplace & DCB_XON_TRANSMIT) ? (t.c_iflag | IXON) : (t.c_iflag & ~IXON);
    t.c_iflag = (dcb.flowReplace & DCB_XON_RECEIVE) ? (t.c_iflag | IXOFF) : (t.c_iflag & ~IXOFF);
    t.c_cc[VSTART] = dcb.xonChar;
    t.c_cc[VSTOP] = dcb.xoffChar;
    if ((rc = Errno(ioctl(fd(), TCSETS2, &t))) != 0) return rc;
    // Stored only after the line took its settings, so a failed call leaves the kept state
    // unchanged.
    WithLine(fd(), [&](LineState& line) {
        line.writeTimeout = dcb.writeTimeout;
        line.readTimeout = dcb.readTimeout;
        line.handshake = dcb.handshake;
        line.flowReplace = dcb.flowReplace;
        // Zero in the mask is no read mode and becomes normal: 0x01 is stored as 0x03.
        line.timeoutFlags = (dcb.timeoutFlags & DCB_READ_MASK)
                                ? dcb.timeoutFlags
                                : static_cast<uint8_t>(dcb.timeoutFlags | DCB_READ_NORMAL);
        line.errorChar = dcb.errorChar;
        line.breakChar = dcb.breakChar;
        return 0;
    });
    return rc;
}

void ComPort::SetBitRate(unsigned long rate) {
    termios2 t;
    if (rate == 0 || rate > 0xFFFFFFFFUL) {
        rc = EINVAL;
        return;
    }
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return;
    // BOTHER makes the driver take the rates from c_ispeed and c_ospeed. The input rate has its
    // own code field, shifted by IBSHIFT, so both fields are cleared and set.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(rate);
    if ((rc = Errno(ioctl(fd(), TCSETS2, &t))) != 0) return;
    bitRate = rate;
    if (rate <= 0xFFFF) bps = static_cast<unsigned short>(rate);
}

// On failure returns the last known rate; only rc tells the difference.
unsigned long ComPort::GetBitRate() {
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) == 0) bitRate = t.c_ospeed;
    return bitRate;
}

void ComPort::Setbps(unsigned short rate) { SetBitRate(rate); }

unsigned short ComPort::Getbps() {
    unsigned long rate = GetBitRate();
    if (rc != 0) return bps;
    if (rate > 0xFFFF)
        rc = EOVERFLOW;
    else
        bps = static_cast<unsigned short>(rate);
    return bps;
}

void ComPort::SetLineStats() {
    const LineControl& l = lineControl;
    // The checks also guard the table below: dataBits - 5 must lie in 0..3.
    bool valid = l.dataBits >= 5 && l.dataBits <= 8 && l.parity <= PARITY_SPACE && l.stopBits <= STOP_2 &&
                 (l.stopBits != STOP_1_5 || l.dataBits == 5);
    if (!valid) {
        rc = EINVAL;
        return;
    }
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return;
    static constexpr unsigned sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= sizes[l.dataBits - 5];
    // Mark parity is PARENB, PARODD and CMSPAR together; space is the same without PARODD.
    if (l.parity != PARITY_NONE) t.c_cflag |= PARENB;
    if (l.parity == PARITY_ODD || l.parity == PARITY_MARK) t.c_cflag |= PARODD;
    if (l.parity == PARITY_MARK || l.parity == PARITY_SPACE) t.c_cflag |= CMSPAR;
    if (l.stopBits != STOP_1) t.c_cflag |= CSTOPB;
    if ((rc = Errno(ioctl(fd(), TCSETS2, &t))) != 0) return;
    // A pty keeps 8 data bits and no parity whatever it is told.
    termios2 now;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &now))) != 0) return;
    const unsigned frame = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    // The ioctl can succeed although the driver kept other values, so only reading back shows a
    // refusal. Just the frame bits are compared, as the call answers for nothing else.
    if ((now.c_cflag & frame) != (t.c_cflag & frame)) rc = ENOTSUP;
}

LineControl ComPort::GetLineStats() {
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return lineControl;
    unsigned size = t.c_cflag & CSIZE;
    lineControl.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    if (!(t.c_cflag & PARENB))
        lineControl.parity = PARITY_NONE;
    else if (t.c_cflag & CMSPAR)
        lineControl.parity = (t.c_cflag & PARODD) ? PARITY_MARK : PARITY_SPACE;
    else
        lineControl.parity = (t.c_cflag & PARODD) ? PARITY_ODD : PARITY_EVEN;
    // One bit stands for both longer forms: CSTOPB reads as 1.5 stop bits with five data bits and
    // as 2 with more.
    lineControl.stopBits = !(t.c_cflag & CSTOPB) ? STOP_1 : lineControl.dataBits == 5 ? STOP_1_5 : STOP_2;
    // termios does not report a break, so this comes from what SetBreak recorded for the
    // descriptor.
    lineControl.transmitBreak = WithLine(fd(), [](LineState& line) { return line.breakOn; }) ? 1 : 0;
    return lineControl;
}

// Writes directly, without poll, so the write time-out does not apply and count is left alone.
void ComPort::TransmitCharacter(char byte) { rc = Errno(::write(fd(), &byte, 1)); }

unsigned short ComPort::SetBreak(bool on) {
    if ((rc = Errno(ioctl(fd(), on ? TIOCSBRK : TIOCCBRK))) != 0) return 0;
    WithLine(fd(), [on](LineState& line) { return line.breakOn = on; });
    // GetComError overwrites rc and fails where the driver has no counters. The break itself
    // worked, so its rc is put back and the word is then 0.
    unsigned long kept = rc;
    unsigned short word = GetComError();
    rc = kept;
    return word;
}

unsigned short ComPort::SetBreakOn() { return SetBreak(true); }

unsigned short ComPort::SetBreakOff() { return SetBreak(false); }

// With on DTR_ON and off RTS_OFF (0xFD), DTR is raised and, since ~0xFD is 0x02, RTS is dropped.
// With on 0 and off 0xFF nothing moves.
void ComPort::SetModemOutSig(char on, char off) {
    auto toBits = [](unsigned char mask) {
        return ((mask & MODEM_DTR) ? TIOCM_DTR : 0) | ((mask & MODEM_RTS) ? TIOCM_RTS : 0);
    };
    int raise = toBits(static_cast<unsigned char>(on));
    int drop = toBits(static_cast<unsigned char>(~static_cast<unsigned char>(off)));
    int current;
    // Asking first makes a line without modem signals fail before anything moves.
    if ((rc = Errno(ioctl(fd(), TIOCMGET, &current))) != 0) return;
    if (raise && (rc = Errno(ioctl(fd(), TIOCMBIS, &raise))) != 0) return;
    if (drop) rc = Errno(ioctl(fd(), TIOCMBIC, &drop));
}

unsigned char ComPort::GetModemOutSig() {
    int bits;
    if ((rc = Errno(ioctl(fd(), TIOCMGET, &bits))) != 0) return 0;
    return static_cast<unsigned char>(((bits & TIOCM_DTR) ? MODEM_DTR : 0) |
                                      ((bits & TIOCM_RTS) ? MODEM_RTS : 0));
}

unsigned char ComPort::GetModemInSig() {
    int bits;
    if ((rc = Errno(ioctl(fd(), TIOCMGET, &bits))) != 0) return 0;
    return static_cast<unsigned char>(
        ((bits & TIOCM_CTS) ? MODEM_CTS : 0) | ((bits & TIOCM_DSR) ? MODEM_DSR : 0) |
        ((bits & TIOCM_RI) ? MODEM_RI : 0) | ((bits & TIOCM_CD) ? MODEM_DCD : 0));
}

unsigned char ComPort::GetComStatus() {
    termios2 t;
    if ((rc = Errno(ioctl(fd(), TCGETS2, &t))) != 0) return 0;
    unsigned char status =
        WithLine(fd(), [](LineState& line) { return line.breakOn; }) ? COMSTAT_BREAK_ON : 0;
    int bits;
    // A failure here does not reach rc: the break bit is still valid on a line without modem
    // signals.
    if ((t.c_cflag & CRTSCTS) && ioctl(fd(), TIOCMGET, &bits) == 0 && !(bits & TIOCM_CTS))
        status |= COMSTAT_WAIT_CTS;
    return status;
}

void ComPort::GetReceiveQueInfo() {
    int waiting;
    // A larger count is held at 65535 instead of wrapping; on failure queueInfo keeps its old
    // values.
    if ((rc = Errno(ioctl(fd(), FIONREAD, &waiting))) == 0) queueInfo = {Clamp16(waiting), QueueSize};
}

void ComPort::GetTransmitQueInfo() {
    int waiting;
    if ((rc = Errno(ioctl(fd(), TIOCOUTQ, &waiting))) == 0) queueInfo = {Clamp16(waiting), QueueSize};
}

unsigned short ComPort::GetComError() {
    serial_icounter_struct now;
    // A failed query returns before the base is touched, so no change is lost to the next
    // successful one.
    if ((rc = Errno(ioctl(fd(), TIOCGICOUNT, &now))) != 0) return 0;
    return WithLine(fd(), [&](LineState& line) { return SinceBase(line.errorBase, now, ErrorWord); });
}

unsigned short ComPort::GetComEvent() {
    serial_icounter_struct now;
    if ((rc = Errno(ioctl(fd(), TIOCGICOUNT, &now))) != 0) return 0;
    return WithLine(fd(), [&](LineState& line) { return SinceBase(line.eventBase, now, EventWord); });
}

void ComPort::FlushIO() {
    // Two separate flushes, so the output is dropped even when the input flush fails. If both
    // fail, the output's error is the one kept.
    unsigned long input = Errno(ioctl(fd(), TCFLSH, TCIFLUSH));
    unsigned long output = Errno(ioctl(fd(), TCFLSH, TCOFLUSH));
    // A failed input flush is not hidden by a working output flush.
    rc = output ? output : input;
}

// The explicit length lets a zero byte through, which the zero-terminated form could not send.
void ComPort::WriteCharacter(char byte) { WriteBuf(&byte, 1); }

void ComPort::WriteBuf(const char* buffer, unsigned long length) {
    if (length == 0) length = std::strlen(buffer);
    // The values are copied out so that the lock is not held while waiting. A change made
    // meanwhile takes effect at the next call.
    auto [units, flags] =
        WithLine(fd(), [](LineState& line) { return std::pair(line.writeTimeout, line.timeoutFlags); });
    // The limit applies to each wait for room, not to the whole call, so a slow line that keeps
    // draining does not time out. -1 makes poll wait without end.
    int wait = (flags & DCB_WRITE_INFINITE) ? -1 : TimeoutMs(units);
    count = 0;
    rc = 0;
    while (count < length) {
        pollfd p{fd(), POLLOUT, 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // count tells how much was written before the wait ran out.
            rc = ETIMEDOUT;
            return;
        }
        if (ready < 0) {
            rc = Errno(ready);
            return;
        }
        // 600 bytes go out as pieces of 256, 256 and 88, with a poll before each one.
        unsigned long piece = length - count < WriteChunk ? length - count : WriteChunk;
        ssize_t written = ::write(fd(), buffer + count, piece);
        // Nothing was written; going back to poll waits for room again.
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written < 0) {
            rc = Errno(written);
            return;
        }
        count += static_cast<unsigned long>(written);
    }
}

char ComPort::ReadCharacter() {
    char byte = 0;
    ReadBuf(&byte, 1);
    // A received zero byte and no byte at all both return 0; count tells them apart.
    return count ? byte : 0;
}

// Each turn asks how much is queued, reads at most that, and waits in poll only when nothing is
// there. Running out of time leaves rc at 0, unlike in WriteBuf, so a caller finds a short read by
// comparing count with length.
void ComPort::ReadBuf(char* buffer, unsigned long length) {
    using Clock = std::chrono::steady_clock;
    auto [units, flags] =
        WithLine(fd(), [](LineState& line) { return std::pair(line.readTimeout, line.timeoutFlags); });
    const unsigned char mode = flags & DCB_READ_MASK;
    const auto timeout = std::chrono::milliseconds(TimeoutMs(units));
    auto deadline = Clock::now() + timeout;
    count = 0;
    rc = 0;
    bool readable = false;  // poll said so: a read now cannot block
    while (count < length) {
        int waiting = 0;
        bool known = ioctl(fd(), FIONREAD, &waiting) == 0;
        // Readable with nothing queued is an end of file or a hang-up, which
        // only the read itself reports.
        if (!known || waiting > 0 || readable) {
            unsigned long want = length - count;
            // Asking for no more than is queued keeps the read from blocking: with 100 wanted and
            // 30 queued, it takes 30 and the loop goes on for the other 70.
            if (known && static_cast<unsigned long>(waiting) < want)
                want = static_cast<unsigned long>(waiting);
            ssize_t got = ::read(fd(), buffer + count, want);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                // End of file sets no errno, so EIO is supplied.
                rc = got < 0 ? Errno(got) : EIO;
                return;
            }
            count += static_cast<unsigned long>(got);
            readable = false;
            if (mode != DCB_READ_NORMAL) return;
            // In normal mode the time-out measures silence, so it starts afresh after every
            // successful read. With the default 99 that is 1000 ms.
            deadline = Clock::now() + timeout;
            continue;
        }
        if (mode == DCB_READ_NOWAIT) return;
        // Computed from the deadline each time, so an interrupted poll does not lengthen the wait.
        // Less than a whole millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        pollfd p{fd(), POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            rc = Errno(ready);
            return;
        }
        // A hang-up with POLLIN also set is passed over here, so that bytes still queued are read
        // first.
        if (ready > 0 && !(p.revents & POLLIN)) {
            rc = EIO;  // hung up or failed with nothing left to read
            return;
        }
        readable = ready > 0;
    }
}
