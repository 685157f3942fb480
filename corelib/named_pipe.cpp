/*
 * Gives a pipe name its two ends over Unix domain sockets. A server binds and listens in Create,
 * then Connect takes one client at a time as the handle, and Disconnect drops that client while
 * the listening socket stays; a client connects in Open and ends with Close. Both ends turn the
 * name into a path under the pipe directory and check the peer's uid before the base class adopts
 * the socket for reading and writing. A call meant for the other end changes nothing and returns
 * the rc already there.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "corelib/pipe_peer.h"
#include "corelib/pipes.h"

namespace {

constexpr int ListenBacklog = 4;

// The name becomes one component of a path, so a slash or a dot name, which could lead out of the
// pipe directory, is refused along with null and empty names.
bool NameUsable(const char* name) {
    return name && name[0] && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

sockaddr_un AddressOf(const char* path) {
    // Zeroing the whole address leaves a terminating null after the copy, which takes at most one
    // byte less than sun_path holds.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Callers have checked that the path fits (SocketPath).
    std::memcpy(address.sun_path, path, std::min(std::strlen(path), sizeof address.sun_path - 1));
    return address;
}

// Connects a new socket of the type to the path; the descriptor or -1 with errno.
int ConnectTo(const char* path, int type) {
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address = AddressOf(path);
    int result;
    do result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result == 0) return fd;
    // close may change errno, and callers choose their next step by it, so it is kept across the
    // call.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
}

// A socket file that refuses connections of both types has no listener.
bool StaleSocket(const char* path) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    // A live SOCK_SEQPACKET server answers the first try with EPROTOTYPE and accepts the second,
    // so both types must fail before the file counts as stale.
    for (int type : {SOCK_STREAM, SOCK_SEQPACKET}) {
        int fd = ConnectTo(path, type);
        if (fd >= 0) {
            close(fd);
            return false;
        }
        if (errno != ECONNREFUSED && errno != EPROTOTYPE) return false;
    }
    return true;
}

}  // namespace

NamedPipe::NamedPipe(char* name, int server, unsigned long openMode, unsigned long pipeMode,
                     unsigned long outSize, unsigned long inSize, unsigned long timeout)
    : NamedPipe(name, server, openMode, pipeMode, outSize, inSize, timeout, false) {}

NamedPipe::NamedPipe(char* name, int server, unsigned long openMode, unsigned long pipeMode,
                     unsigned long outSize, unsigned long inSize, unsigned long timeout, bool messagePipe)
    : Pipes(openMode, pipeMode, outSize, inSize, timeout),
      server(server),
      name(name),
      messagePipe_(messagePipe) {
    // A server is already listening when the constructor returns, or has the failure in rc; a
    // client stays unconnected until Open.
    if (server) Create();
}

NamedPipe::~NamedPipe() {
    Drop();
    if (listenFd_ < 0) return;
    close(listenFd_);
    // Only our own socket file goes: a later server may have replaced it.
    char path[256];
    struct stat info;
    if (SocketPath(path, sizeof path) && lstat(path, &info) == 0 && info.st_ino == boundInode_) unlink(path);
}

bool NamedPipe::SocketPath(char* path, unsigned long size) {
    const char* directory = corelib::PipeDirectory();
    if (!directory[0] || !NameUsable(name)) return false;
    int length = std::snprintf(path, size, "%s/%s", directory, name);
    // The path must fit sun_path with its terminating null, so that field sets the limit and not
    // the caller's larger buffer: of 108 bytes, 107 characters pass and 108 fail.
    return length > 0 && static_cast<size_t>(length) < sizeof(sockaddr_un::sun_path);
}

unsigned long NamedPipe::Create() {
    if (!server) return rc;
    // A second Create on a listening server succeeds without touching the socket.
    if (listenFd_ >= 0) return rc = 0;
    if (!NameUsable(name)) return rc = ERROR_INVALID_NAME;
    if (!corelib::PipeDirectory()[0]) return rc = ERROR_PATH_NOT_FOUND;
    char path[256];
    if (!SocketPath(path, sizeof path)) return rc = ERROR_FILENAME_EXCED_RANGE;
    int type = messagePipe_ || (pipeMode & NP_TYPE_MESSAGE) ? SOCK_SEQPACKET : SOCK_STREAM;
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return rc = ERROR_NOT_ENOUGH_MEMORY;
    sockaddr_un address = AddressOf(path);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // bind fails with EADDRINUSE even on a file left by a server that has ended, so the file is
    // removed and bind tried once more, but only when StaleSocket finds no listener.
    if (bound != 0 && errno == EADDRINUSE && StaleSocket(path) && unlink(path) == 0)
        bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (bound != 0 || listen(fd, ListenBacklog) != 0) {
        int error = errno;
        close(fd);
        return rc = error == EADDRINUSE ? ERROR_PIPE_BUSY
                    : error == EACCES   ? ERROR_ACCESS_DENIED
                                        : ERROR_BAD_PIPE;
    }
    struct stat info;
    // The inode lets the destructor tell this socket file from one that a later server put at the
    // same path.
    if (lstat(path, &info) == 0) boundInode_ = info.st_ino;
    chmod(path, 0600);
    listenFd_ = fd;
    SetStateBits(pipeMode);
    return rc = 0;
}

unsigned long NamedPipe::Open() {
    if (server) return rc;
    if (handle) return rc = 0;
    if (!NameUsable(name)) return rc = ERROR_INVALID_NAME;
    char path[256];
    if (!corelib::PipeDirectory()[0]) return rc = ERROR_PATH_NOT_FOUND;
    if (!SocketPath(path, sizeof path)) return rc = ERROR_FILENAME_EXCED_RANGE;
    bool message = messagePipe_ || (pipeMode & NP_TYPE_MESSAGE);
    int fd = ConnectTo(path, message ? SOCK_SEQPACKET : SOCK_STREAM);
    // The server alone chooses the socket type, so EPROTOTYPE means that the path has a socket of
    // the other type; Adopt later asks the socket which type it is.
    if (fd < 0 && errno == EPROTOTYPE) fd = ConnectTo(path, message ? SOCK_STREAM : SOCK_SEQPACKET);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return rc = ERROR_PATH_NOT_FOUND;
        return rc = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PIPE_BUSY;
    }
    if (!corelib::PeerUidAllowed(fd, geteuid())) {
        close(fd);
        return rc = ERROR_ACCESS_DENIED;
    }
    // A client starts out waiting and without message read mode, whatever its pipeMode says;
    // SetState can change that once the pipe is open.
    SetStateBits(0);
    Adopt(fd);
    return rc = 0;
}

unsigned long NamedPipe::Connect() {
    if (!server) return rc;
    if (listenFd_ < 0) return rc = ERROR_BAD_PIPE;
    if (handle) return rc = 0;
    for (;;) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // In no-wait mode the poll only looks, and a missing client gives
        // ERROR_PIPE_NOT_CONNECTED; otherwise it sleeps until one arrives.
        int ready = poll(&waiting, 1, NoWait() ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return rc = ready == 0 ? ERROR_PIPE_NOT_CONNECTED : ERROR_BAD_PIPE;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // These errors concern one attempt and not the listening socket, so the loop polls
            // again.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            return rc = ERROR_BAD_PIPE;
        }
        // Refused peers are dropped and the server goes on waiting.
        if (!corelib::PeerUidAllowed(fd, geteuid())) {
            close(fd);
            continue;
        }
        // accept4 made the client's socket non-blocking, but a waiting Read passes no flags and
        // relies on recv to block, so the flag is taken off before Adopt.
        int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        Adopt(fd);
        return rc = 0;
    }
}

unsigned long NamedPipe::Disconnect() {
    if (!server) return rc;
    // Only the client's socket is closed; listenFd_ stays open, so Connect can take the next
    // client.
    Drop();
    return rc = 0;
}

unsigned long NamedPipe::Close() {
    if (server) return rc;
    Drop();
    return rc = 0;
}

NamedDuplexMessagePipe::NamedDuplexMessagePipe(char* name, int server, unsigned long openMode,
                                               unsigned long pipeMode, unsigned long outSize,
                                               unsigned long inSize, unsigned long timeout)
    : NamedPipe(name, server, openMode, pipeMode, outSize, inSize, timeout, true) {}

// Sends a request and then blocks for the reply even in no-wait mode, since Read is told to wait.
// inSize is the buffer's size on entry and the count of bytes read on return; after a failed write
// it is 0 and no read is tried.
unsigned long NamedDuplexMessagePipe::Transact(void* out, unsigned long outSize, void* in,
                                               unsigned long& inSize) {
    if (!out || !in) return rc = ERROR_INVALID_PARAMETER;
    rc = Write(static_cast<const char*>(out), outSize);
    if (rc != 0) {
        inSize = 0;
        return rc;
    }
    rc = Read(static_cast<char*>(in), inSize, true);
    inSize = bytesRead;
    return rc;
}
