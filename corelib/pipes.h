// Named pipes between the host and its terminal programs: the data pipe
// "CommPipe" (bytes, both ways, unframed) and the message pipe (records).
//
// Platform: Unix domain sockets named after the pipe in the session's pipe
// directory: $KALTRIX_PIPE_DIR, else $XDG_RUNTIME_DIR/kaltrix, else
// /tmp/kaltrix-$UID (created mode 0700; a link or a directory of another
// owner is refused; a default one open to others is closed to 0700, while
// the one KALTRIX_PIPE_DIR names keeps its mode and is refused when others
// may write to it). Byte pipes are SOCK_STREAM,
// message pipes (a NamedDuplexMessagePipe, or a pipe mode with
// NP_TYPE_MESSAGE) SOCK_SEQPACKET; a client connects to whichever the server
// made. Both ends accept only a peer of their own uid (SO_PEERCRED). A server
// Create replaces a stale socket file nobody listens on, never a live one.
// A handle is the socket descriptor + 1 (0 = none; a server's handle is its
// connected client, 0 until Connect). Descriptors are never inherited.
// Writes are whole (short writes and EINTR resumed, no SIGPIPE) and block
// even in no-wait mode (WriteBufWhile waits only as long as its caller says), which governs reads (232 when
// nothing is waiting) and Connect (233 when no client waits). A message read mode read into a buffer shorter
// than the message returns 234 and keeps the rest for the next read. When the peer has gone, a write returns
// 1 at once; reads still deliver (with 0) the bytes it sent before it left, and GetStatus reports connected
// until they are read; after that reads return 1. "Bytes waiting" is FIONREAD;
// WaitForRead waits until the output queue is empty (SIOCOUTQ). The buffer
// sizes are the kernel's (larger than asked). An attached event semaphore is
// posted by one watcher thread per process (epoll) when data arrives or the
// peer closes. Cannot: several instances of one pipe name (one client at a
// time per server object); the time-out of Create is not used.
#pragma once

#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <vector>

#include "corelib/return_codes.h"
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

namespace corelib {
class PipeWatcher;
}

class Pipes {
public:
    Pipes(unsigned long openMode, unsigned long pipeMode, unsigned long outSize, unsigned long inSize,
          unsigned long timeout);
    // Virtual, so that an owner may hold a message pipe as a NamedPipe.
    virtual ~Pipes();
    Pipes(const Pipes&) = delete;
    Pipes& operator=(const Pipes&) = delete;

    unsigned long WriteCharacter(char c);
    unsigned long WriteBuf(char* buffer, unsigned long length);
    // WriteBuf of `length` bytes that waits for room only while keepWaiting()
    // says so (asked whenever the pipe is full, at least every 50 ms while it
    // stays so; an empty one never waits). What has not gone by then is
    // dropped: bytesWritten tells how much went, and the code is ERROR_NO_DATA.
    unsigned long WriteBufWhile(const char* buffer, unsigned long length,
                                const std::function<bool()>& keepWaiting);
    char ReadCharacter();
    unsigned long ReadBuf(char* buffer, unsigned long length);
    unsigned long GetCharWaitRead();
    unsigned long GetStatus();
    unsigned long SetState(unsigned long state);
    unsigned long WaitForRead();
    unsigned long SetEventSemaphore(EventSemaphore& semaphore, unsigned long key);
    // size is in bytes. Per attached pipe: while data waits, a write-space
    // record then a read-data record (count = bytes waiting, at most 65535);
    // a pipe whose peer has gone and whose data is all read gives one close
    // record; otherwise one write-space record. An end-of-list record (and
    // zeros) follows.
    unsigned long QuerySemState(_PIPESEMSTATE* records, unsigned long size);
    static unsigned long QuerySemState(EventSemaphore& semaphore, _PIPESEMSTATE* records, unsigned long size);
    // The socket, for a caller's own poll (-1 while none is open).
    int Descriptor() const { return Fd(); }

    unsigned long handle = 0;
    unsigned long openMode, pipeMode, outSize, inSize, timeout;
    unsigned long rc = 0;
    unsigned long bytesWritten = 0;
    unsigned long bytesRead = 0;
    EventSemaphore* eventSemaphore = nullptr;

protected:
    int Fd() const { return handle ? static_cast<int>(handle - 1) : -1; }
    void Adopt(int fd);  // the connected socket becomes the handle
    void Drop();         // closes the handle
    void SetStateBits(unsigned long state);
    bool NoWait() const { return noWait_; }
    unsigned long Read(char* buffer, unsigned long length, bool wait);
    unsigned long Write(const char* buffer, unsigned long length);
    unsigned long Write(const char* buffer, unsigned long length, const std::function<bool()>& keepWaiting);
    bool PeerGone() const;
    unsigned long Waiting() const;

private:
    friend class corelib::PipeWatcher;
    unsigned long ReadMessage(char* buffer, unsigned long length, int flags);
    void AppendSemState(_PIPESEMSTATE*& next, _PIPESEMSTATE* end) const;
    void Rearm() const;
    unsigned long semKey_ = 0;
    bool noWait_ = false;
    bool messageRead_ = false;
    bool message_ = false;       // the socket is SOCK_SEQPACKET
    std::vector<char> pending_;  // the unread rest of a message
};

class NamedPipe : public Pipes {
public:
    NamedPipe(char* name, int server, unsigned long openMode, unsigned long pipeMode, unsigned long outSize,
              unsigned long inSize, unsigned long timeout);
    ~NamedPipe() override;

    unsigned long Create();
    unsigned long Open();
    unsigned long Connect();
    unsigned long Disconnect();
    unsigned long Close();

    int server;
    char* name;
    // A server's listening socket, for a caller's own poll (-1 for a client).
    int ListenDescriptor() const { return listenFd_; }

protected:
    NamedPipe(char* name, int server, unsigned long openMode, unsigned long pipeMode, unsigned long outSize,
              unsigned long inSize, unsigned long timeout, bool messagePipe);

private:
    bool SocketPath(char* path, unsigned long size);
    bool messagePipe_;
    int listenFd_ = -1;  // server: the listening socket; the handle is the connected client
    ino_t boundInode_ = 0;
};

class NamedDuplexMessagePipe : public NamedPipe {
public:
    NamedDuplexMessagePipe(char* name, int server, unsigned long openMode, unsigned long pipeMode,
                           unsigned long outSize, unsigned long inSize, unsigned long timeout);
    unsigned long Transact(void* out, unsigned long outSize, void* in, unsigned long& inSize);
};

namespace corelib {
// The directory that holds this session's pipes (created 0700 when missing);
// "" when no safe directory can be had. Read anew on every call; the text
// stays valid until the calling thread's next call.
const char* PipeDirectory();
}  // namespace corelib
