// Named pipes between the host and its terminal programs: the data pipe
// "CommPipe" (bytes, both ways, unframed) and the message pipe (records).
//
// Platform: Unix domain sockets named after the pipe in the session's pipe
// directory: $KALTRIX_PIPE_DIR, else $XDG_RUNTIME_DIR/kaltrix, else
// /tmp/kaltrix-$UID (created mode 0700). Byte pipes are SOCK_STREAM, message
// pipes (pipe mode with NP_TYPE_MESSAGE) SOCK_SEQPACKET. The server accepts
// only peers of its own uid. A handle is the socket descriptor + 1 (0 = none).
// "Bytes waiting" is FIONREAD; WaitForRead waits until the output queue is
// empty (SIOCOUTQ). An attached event semaphore is posted by one watcher
// thread per process whenever an attached pipe becomes readable or closes.
#pragma once

#include <cstdint>

#include "corelib/semaphore.h"

// Open mode, pipe mode and handle-state bits as the callers pass them.
inline constexpr unsigned long NP_ACCESS_DUPLEX = 0x0002;
inline constexpr unsigned long NP_NOINHERIT = 0x0080;
inline constexpr unsigned long NP_WRITEBEHIND = 0x4000;
inline constexpr unsigned long NP_NOWAIT = 0x8000;
inline constexpr unsigned long NP_TYPE_MESSAGE = 0x0400;
inline constexpr unsigned long NP_READMODE_MESSAGE = 0x0100;
inline constexpr unsigned long NP_UNLIMITED_INSTANCES = 0x00FF;

// Pipe states as GetStatus reports them.
inline constexpr unsigned long NP_STATE_DISCONNECTED = 1;
inline constexpr unsigned long NP_STATE_LISTENING = 2;
inline constexpr unsigned long NP_STATE_CONNECTED = 3;
inline constexpr unsigned long NP_STATE_CLOSING = 4;

// Status values of a semaphore-state record.
inline constexpr unsigned char NPSS_EOI = 0;
inline constexpr unsigned char NPSS_RDATA = 1;
inline constexpr unsigned char NPSS_WSPACE = 2;
inline constexpr unsigned char NPSS_CLOSE = 3;

#pragma pack(push, 1)
struct _PIPESEMSTATE {
    std::uint8_t fStatus;
    std::uint8_t fFlag;
    std::uint16_t usKey;
    std::uint16_t usAvail;
};
#pragma pack(pop)
static_assert(sizeof(_PIPESEMSTATE) == 6);

class Pipes {
public:
    Pipes(unsigned long openMode, unsigned long pipeMode, unsigned long outSize, unsigned long inSize,
          unsigned long timeout);
    ~Pipes();
    Pipes(const Pipes&) = delete;
    Pipes& operator=(const Pipes&) = delete;

    unsigned long WriteCharacter(char c);
    unsigned long WriteBuf(char* buffer, unsigned long length);
    char ReadCharacter();
    unsigned long ReadBuf(char* buffer, unsigned long length);
    unsigned long GetCharWaitRead();
    unsigned long GetStatus();
    unsigned long SetState(unsigned long state);
    unsigned long WaitForRead();
    unsigned long SetEventSemaphore(EventSemaphore& semaphore, unsigned long key);
    unsigned long QuerySemState(_PIPESEMSTATE* records, unsigned long size);
    static unsigned long QuerySemState(EventSemaphore& semaphore, _PIPESEMSTATE* records, unsigned long size);

    unsigned long handle = 0;
    unsigned long openMode, pipeMode, outSize, inSize, timeout;
    unsigned long rc = 0;
    unsigned long bytesWritten = 0;
    unsigned long bytesRead = 0;
    EventSemaphore* eventSemaphore = nullptr;
};

class NamedPipe : public Pipes {
public:
    NamedPipe(char* name, int server, unsigned long openMode, unsigned long pipeMode, unsigned long outSize,
              unsigned long inSize, unsigned long timeout);
    ~NamedPipe();

    unsigned long Create();
    unsigned long Open();
    unsigned long Connect();
    unsigned long Disconnect();
    unsigned long Close();

    int server;
    char* name;

private:
    int listenFd_ = -1;  // server: the listening socket; the handle is the connected client
};

class NamedDuplexMessagePipe : public NamedPipe {
public:
    using NamedPipe::NamedPipe;
    unsigned long Transact(void* out, unsigned long outSize, void* in, unsigned long& inSize);
};

namespace corelib {
// The directory that holds this session's pipes (created 0700 when missing).
const char* PipeDirectory();
}
