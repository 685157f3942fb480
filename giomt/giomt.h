// GIOMT: the X/Y/Zmodem transfer kit. Six plain C functions run one transfer
// each on the calling thread over an open line (a file descriptor: a serial
// device, a pseudo-terminal or a socket) and report through a status callback.
//
// Layout on a 64-bit build (fields in this order, native pointer width):
//   XferParams   port_handle 0, status_callback 8, priority_class 16,
//                priority_delta 20, options 24, line_speed 28, user_data 32,
//                com_handle 40; 48 bytes.
//   XferFileNode next 0, name 8, remote_name 16, send 24; 32 bytes.
//   XferFileInfo name 0, size 8; 16 bytes.
//   XferBytes    data 0, length 8; 16 bytes.
#pragma once

#include <cstdint>

extern "C" {

struct XferParams;

// Called on the transferring thread; the answer matters for the abort poll
// (200), the user abort (110) and the question before a file is received (26).
typedef int (*XferStatusFn)(int code, void* info, XferParams* params);

struct XferParams {
    uint32_t port_handle;          // the line's file descriptor
    XferStatusFn status_callback;  // may be null: progress is then silent and an existing file is skipped
    uint32_t priority_class;       // 1 idle, 2 regular, 3 time-critical, 4 foreground server
    int32_t priority_delta;        // 0..31, raises the priority within the class
    uint32_t options;              // XferOption* bits
    uint32_t line_speed;           // bits per second as the host knows it (0: unknown, fast)
    void* user_data;               // the caller's, untouched
    uint32_t com_handle;  // 0: the kit works on its own duplicate of port_handle; else this descriptor
};

struct XferFileNode {
    XferFileNode* next;
    char* name;         // path of the file to send
    char* remote_name;  // name announced to the receiver (null: the file's own name)
    uint32_t send;      // 0: skip this entry
};

// Info of codes 24 (a file is sent) and 26 (a file is about to be received).
struct XferFileInfo {
    char* name;  // send: the path sent; receive: the full path in the receive directory
    char* size;  // decimal size text ("0" when the sender did not tell)
};

// Info of code 30: bytes valid for the call only.
struct XferBytes {
    const char* data;
    uint32_t length;
};

// Results: the X and Y functions return 0 on success and a status code (the
// error that ended the transfer) otherwise; the Z functions return 1 when the
// transfer completed and 0 when it failed; every function returns a negative
// XferSetup* value when the transfer could not be set up.
int XferRecvXModem(char* file, XferParams* params);
int XferSendXModem(char* file, XferParams* params);
int XferRecvYModem(char* directory, XferParams* params);
int XferSendYModem(XferFileNode* list, XferParams* params);
int XferRecvZModem(char* directory, XferParams* params);
int XferSendZModem(XferFileNode* list, XferParams* params);
}

// Option bits of XferParams::options.
constexpr uint32_t XferOption1K = 0x100;       // Xmodem send: 1024-byte blocks (receivers take either)
constexpr uint32_t XferOptionG = 0x200;        // Ymodem-G: streaming without acknowledgements
                                               // (a sender falls back to Ymodem when the receiver asks 'C')
constexpr uint32_t XferOptionZedZap = 0x400;   // Zmodem: 8K subpackets
constexpr uint32_t XferOptionZResume = 0x800;  // Zmodem receive: continue a file the kit left partial

// Set-up failures.
constexpr int XferSetupBadArguments = -1;  // null parameter block, file, list or directory
constexpr int XferSetupBadPort = -2;       // the port handle is not an open descriptor
constexpr int XferSetupNoLine = -3;        // the line could not be prepared (out of memory, duplicate failed)

// Status codes handed to the callback.
enum XferStatusCode : int {
    XferStatusSucceeded = 0,          // the transfer ended well
    XferStatusFailed = -1,            // the transfer ended in failure
    XferStatusSentBytes = 10,         // info u32*: this many more bytes were sent
    XferStatusSentPosition = 11,      // info u32*: the current file's sent position is now this
    XferStatusReceivedBytes = 12,     // info u32*: this many more bytes were received
    XferStatusReceivedPosition = 13,  // info u32*: the current file's received position is now this
    XferStatusResumed = 22,           // info u32*: the current file continues at this offset
    XferStatusXSendFile = 23,         // info char*: Xmodem send of this file starts
    XferStatusSendFile = 24,          // info XferFileInfo*: Ymodem or Zmodem send of a file starts
    XferStatusXReceiveFile = 25,      // info char*: Xmodem receive into this file starts
    XferStatusReceiveFile = 26,       // info XferFileInfo*: the answer (XferAnswer*) says what becomes
                                      // of a file of that name that is there already
    XferStatusReceivedAs = 27,        // info char*: the file offered in code 26 is received under this
                                      // fresh name, since the one of its own name is kept
    XferStatusUnreadInput = 30,       // info XferBytes*: input read from the line beyond the transfer's
                                      // end (the far end's next output), once, before code 0 or -1; it is
                                      // no longer on the line, so whoever reads the line next wants it
    XferStatusRetryBlock = 100,
    XferStatusRetryPacket = 101,
    XferStatusTimeout = 102,
    XferStatusCrcError = 103,
    XferStatusSubpacketTooLong = 104,
    XferStatusBlockMismatch = 105,
    XferStatusGarbage = 106,
    XferStatusUserAbort = 110,
    XferStatusRemoteAbort = 111,
    XferStatusGivingUp = 112,
    XferStatusAbortPoll = 200,  // answer 1 to end the transfer
    XferStatusOutOfMemory = 500,
    XferStatusCantOpen = 502,
    XferStatusReadError = 503,
    XferStatusWriteError = 504,
    XferStatusCantChangeSize = 505,
    XferStatusCantChangeDate = 506,
};

// Answers to XferStatusReceiveFile, for a file of the offered name that is
// there already (a file whose name is free is received under it whatever the
// answer, skip apart).
constexpr int XferAnswerWrite = 0;   // replace it (only on the user's explicit say)
constexpr int XferAnswerSkip = 1;    // keep it and do not receive the offered one
constexpr int XferAnswerResume = 2;  // Zmodem: continue it when the kit left it partial while receiving
                                     // this same file (same size and date, and the sender's check of
                                     // the part kept agrees); otherwise as XferAnswerRename.
                                     // Ymodem, which cannot continue a file: as XferAnswerSkip
constexpr int XferAnswerRename = 3;  // keep it and receive the offered one as NAME.1, NAME.2 ... (code 27)
