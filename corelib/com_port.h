// One serial line: opened by name or adopted from a descriptor another part of
// the program already holds (the host's line, handed to a transfer module).
// Every operation keeps the system's return code (errno, 0 = success) in `rc`.
//
// Platform: termios (through termios2, so any bit rate can be set), the
// modem-control ioctls TIOCMGET/TIOCMBIS/TIOCMBIC, TIOCSBRK/TIOCCBRK,
// FIONREAD/TIOCOUTQ, tcflush and, for error and event words, the driver's
// interrupt counters (TIOCGICOUNT). Works on real devices and on
// pseudo-terminals; calls a pty cannot honour (modem signals, counters) store
// the error and change nothing else; a pty also keeps 8 data bits and no
// parity, so SetLineStats asking for others there stores ENOTSUP.
//
// Port names: "COMn" opens /dev/ttyS(n-1), a name with a '/' is a path, any
// other name is taken under /dev ("ttyUSB0"). OpenPort makes the line raw
// (8 bits through, no echo, no line editing, CLOCAL|CREAD) and takes it
// exclusively (TIOCEXCL and flock; a second open stores EBUSY); the
// destructor of the opening object restores the settings it found. The
// descriptor is inheritable, as outside transfer programs are handed it by
// number.
//
// Device control block: the XON/XOFF and CTS/RTS bits and the XON/XOFF
// characters are the line's termios settings; the time-outs, the time-out
// flags and the replacement characters are kept per descriptor in this
// process (like the driver's own state), so every ComPort on one descriptor
// sees the same block. Time-outs count in 10 ms units, value n meaning
// (n + 1) * 10 ms. Read time-out processing, as ReadBuf honours it:
//   normal (DCB_READ_NORMAL): waits until the request is filled; gives up when
//     no byte has arrived for one read time-out;
//   wait-for-something (DCB_READ_WAIT): returns as soon as at least one byte
//     is there, with all that is then waiting (up to the request), or after
//     one read time-out with none;
//   no-wait (DCB_READ_NOWAIT): returns at once with what is waiting.
// Waiting is done with poll, so VMIN/VTIME of the line do not matter. Writes
// wait for room at most one write time-out unless DCB_WRITE_INFINITE is set.
// A hang-up of the line ends a read with what arrived and rc EIO.
//
// What Linux cannot do: TransmitCharacter queues its byte behind the output
// already waiting (there is no send-ahead); the queue sizes are the line
// discipline's 4096 bytes; the status byte knows only "held by CTS" and
// "break on"; error and event words need a driver that counts (real UARTs,
// most USB adapters), elsewhere they store the driver's error.
//
// Bit rates: Setbps/Getbps keep their 16-bit form; SetBitRate/GetBitRate take
// any rate (115200, 230400, 460800, 921600, ...). Getbps on a line faster
// than 65535 stores EOVERFLOW and leaves `bps` alone; `bitRate` has the rate.
#pragma once

#include <cstdint>

// Handshake flags (DeviceControlBlock::handshake).
inline constexpr unsigned char DCB_DTR_CONTROL = 0x01;
inline constexpr unsigned char DCB_CTS_OUTPUT = 0x08;  // output waits for CTS (CRTSCTS)
// Flow-replacement flags (DeviceControlBlock::flowReplace).
inline constexpr unsigned char DCB_XON_TRANSMIT = 0x01;  // honour received XON/XOFF (IXON)
inline constexpr unsigned char DCB_XON_RECEIVE = 0x02;   // send XON/XOFF (IXOFF)
inline constexpr unsigned char DCB_RTS_CONTROL = 0x40;
inline constexpr unsigned char DCB_RTS_INPUT = 0x80;  // RTS input handshake (CRTSCTS)
// Time-out flags (DeviceControlBlock::timeoutFlags).
inline constexpr unsigned char DCB_WRITE_INFINITE = 0x01;
inline constexpr unsigned char DCB_READ_MASK = 0x06;
inline constexpr unsigned char DCB_READ_NORMAL = 0x02;
inline constexpr unsigned char DCB_READ_WAIT = 0x04;
inline constexpr unsigned char DCB_READ_NOWAIT = 0x06;

// Line control: parity and stop-bit codes.
inline constexpr unsigned char PARITY_NONE = 0, PARITY_ODD = 1, PARITY_EVEN = 2, PARITY_MARK = 3,
                               PARITY_SPACE = 4;
inline constexpr unsigned char STOP_1 = 0, STOP_1_5 = 1, STOP_2 = 2;

// Modem signals: output byte and the masks of SetModemOutSig, which sets the
// on-mask's bits and then clears every bit that is 0 in the off-mask.
inline constexpr unsigned char MODEM_DTR = 0x01, MODEM_RTS = 0x02;
inline constexpr unsigned char DTR_ON = 0x01, RTS_ON = 0x02, DTR_OFF = 0xFE, RTS_OFF = 0xFD;
// Input signal byte.
inline constexpr unsigned char MODEM_CTS = 0x10, MODEM_DSR = 0x20, MODEM_RI = 0x40, MODEM_DCD = 0x80;

// Error word (GetComError and the break calls): counted by the driver since
// the previous query of this process.
inline constexpr unsigned short COMERR_RX_OVERRUN = 0x0001;  // receive queue overrun
inline constexpr unsigned short COMERR_HW_OVERRUN = 0x0002;
inline constexpr unsigned short COMERR_PARITY = 0x0004;
inline constexpr unsigned short COMERR_FRAMING = 0x0008;
// Event word (GetComEvent), since the previous query.
inline constexpr unsigned short COMEVT_RECEIVED = 0x0001;
inline constexpr unsigned short COMEVT_SENT = 0x0004;
inline constexpr unsigned short COMEVT_CTS = 0x0008;
inline constexpr unsigned short COMEVT_DSR = 0x0010;
inline constexpr unsigned short COMEVT_DCD = 0x0020;
inline constexpr unsigned short COMEVT_BREAK = 0x0040;
inline constexpr unsigned short COMEVT_ERROR = 0x0080;
inline constexpr unsigned short COMEVT_RING = 0x0100;
// Status byte (GetComStatus): what Linux lets us see of it.
inline constexpr unsigned char COMSTAT_WAIT_CTS = 0x01;  // output held: CTS handshake and CTS low
inline constexpr unsigned char COMSTAT_BREAK_ON = 0x20;  // this process has break on

struct DeviceControlBlock {
    uint16_t writeTimeout;
    uint16_t readTimeout;
    uint8_t handshake;
    uint8_t flowReplace;
    uint8_t timeoutFlags;
    uint8_t errorChar;
    uint8_t breakChar;
    uint8_t xonChar;
    uint8_t xoffChar;
    uint8_t padding;
};
static_assert(sizeof(DeviceControlBlock) == 12);

struct LineControl {
    uint8_t dataBits;  // 5..8
    uint8_t parity;    // PARITY_*
    uint8_t stopBits;  // STOP_*
    uint8_t transmitBreak;
};
static_assert(sizeof(LineControl) == 4);

struct QueueInfo {
    uint16_t count;  // bytes waiting
    uint16_t size;   // the queue's capacity
};

class ComPort {
public:
    ComPort(const char* name, char open);
    explicit ComPort(unsigned long handle);
    ~ComPort();
    ComPort(const ComPort&) = delete;
    // Copies every field; the target never owns the copied descriptor, so only
    // one object closes it.
    ComPort& operator=(const ComPort& other);

    unsigned long OpenPort();
    void SetPort(const char* name);

    void GetPortDCB();
    unsigned long SetPortDCB();
    void Setbps(unsigned short bps);
    void SetLineStats();
    void TransmitCharacter(char byte);
    unsigned short SetBreakOff();
    unsigned short SetBreakOn();
    void SetModemOutSig(char on, char off);
    unsigned short Getbps();
    LineControl GetLineStats();
    unsigned char GetComStatus();
    unsigned char GetModemOutSig();
    unsigned char GetModemInSig();
    void GetReceiveQueInfo();
    void GetTransmitQueInfo();
    unsigned short GetComError();
    unsigned short GetComEvent();
    void FlushIO();

    void SetBitRate(unsigned long rate);
    unsigned long GetBitRate();

    void WriteCharacter(char byte);
    void WriteBuf(const char* buffer, unsigned long length);  // length 0: up to the zero
    char ReadCharacter();
    void ReadBuf(char* buffer, unsigned long length);

    char portName[256] = {};
    unsigned long handle = ~0UL;
    char opened = 0;
    DeviceControlBlock dcb = {};
    LineControl lineControl = {8, PARITY_NONE, STOP_1, 0};
    unsigned long rc = 0;
    unsigned long count = 0;  // bytes moved by the last read or write
    unsigned short bps = 0;
    QueueInfo queueInfo = {};
    unsigned long bitRate = 0;  // the full rate, as last set or read

private:
    void ClosePort();
    // Starts or ends a break; the error word, with rc kept from the break call.
    unsigned short SetBreak(bool on);
    int fd() const { return static_cast<int>(handle); }
};
