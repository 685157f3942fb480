#include "host/transfers/transfer_line.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

constexpr std::size_t QueueLimit = 1 << 20;
constexpr std::size_t ReadChunk = 1 << 16;
// How long the module's last bytes may take to reach the far end.
constexpr auto DrainTime = std::chrono::seconds(5);
// How long bytes on their way through a pseudo-terminal are waited for.
constexpr int PtyQuietMs = 50;
// How often a closed connection looks whether the module has read all it had.
constexpr int HangUpCheckMs = 20;

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool MakeRaw(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) return false;
    cfmakeraw(&modes);
    modes.c_cflag |= CLOCAL | CREAD;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

// Everything that can be read from fd until it has been quiet for quietMs
// (0: what is there now). A pseudo-terminal passes written bytes on to its
// other side a moment later.
std::string ReadWaiting(int fd, int quietMs = 0) {
    std::string bytes;
    char chunk[ReadChunk];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        pollfd p{fd, POLLIN, 0};
        if (n == 0 || (n < 0 && errno != EAGAIN) || quietMs == 0 || poll(&p, 1, quietMs) <= 0) return bytes;
    }
}

// Writes what the queue holds to fd until it takes no more; false when fd is gone.
bool WriteQueue(ByteQueue& queue, int fd, bool socket) {
    while (!queue.Empty()) {
        ssize_t n = socket ? send(fd, queue.Front(), queue.Size(), MSG_NOSIGNAL)
                           : write(fd, queue.Front(), queue.Size());
        if (n > 0) {
            queue.Consume(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

}  // namespace

bool ModuleNeedsTerminal(const std::string& module) { return module == "CKermit"; }

TransferLine::TransferLine(const Setup& setup)
    : line_(setup.line),
      lineIsSocket_(setup.kind == Setup::Kind::Socket),
      sessionTelnet_(setup.telnet),
      needsTerminal_(setup.needsTerminal),
      firstBytes_(setup.firstBytes),
      toModule_(QueueLimit),
      toLine_(QueueLimit) {}

std::unique_ptr<TransferLine> TransferLine::Open(Setup setup, std::string& error) {
    std::unique_ptr<TransferLine> line(new TransferLine(setup));
    using Kind = Setup::Kind;
    bool relay = (setup.kind == Kind::Socket && (setup.telnet != nullptr || setup.needsTerminal)) ||
                 (setup.kind == Kind::ProgramMaster && setup.needsTerminal);
    if (!relay) {
        line->port_ = setup.line;
        return line;
    }
    if (!line->MakeRelay(error)) return nullptr;
    return line;
}

bool TransferLine::MakeRelay(std::string& error) {
    if (needsTerminal_) {
        local_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        char name[128];
        if (local_ < 0 || grantpt(local_) != 0 || unlockpt(local_) != 0 ||
            ptsname_r(local_, name, sizeof name) != 0 ||
            (port_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0 || !MakeRaw(port_)) {
            error = std::string("cannot make a pseudo-terminal for the transfer: ") + strerror(errno);
            return false;
        }
    } else {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            error = std::string("cannot make a socket pair for the transfer: ") + strerror(errno);
            return false;
        }
        port_ = pair[0];
        local_ = pair[1];
        SetNonBlocking(local_);
    }
    stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop_ < 0) {
        error = std::string("cannot start the transfer's relay: ") + strerror(errno);
        return false;
    }
    if (sessionTelnet_) telnet_ = std::make_unique<TelnetFilter>(*sessionTelnet_);
    toModule_.Append(firstBytes_.data(), firstBytes_.size());
    relaying_ = true;
    thread_ = std::thread([this] { Relay(); });
    return true;
}

TransferLine::~TransferLine() {
    Finish();
    if (port_ != line_) CloseIfOpen(port_);
    CloseIfOpen(local_);
    CloseIfOpen(stop_);
}

void TransferLine::Relay() {
    for (;;) {
        pollfd fds[3] = {{-1, 0, 0}, {local_, 0, 0}, {stop_, POLLIN, 0}};
        if (!lineClosed_) {
            short events = 0;
            // Answers to the telnet layer's requests also go to the line.
            if (!toModule_.Full() && !toLine_.Full()) events |= POLLIN;
            if (!toLine_.Empty()) events |= POLLOUT;
            fds[0] = {line_, events, 0};
        }
        if (!toLine_.Full()) fds[1].events |= POLLIN;
        if (!toModule_.Empty()) fds[1].events |= POLLOUT;
        bool toldLater = lineClosed_ && !moduleToldClosed_;  // the module is still reading
        if (poll(fds, 3, toldLater ? HangUpCheckMs : -1) < 0 && errno != EINTR) break;
        if (fds[2].revents) break;
        if (fds[0].revents && !ServiceLine(fds[0].revents)) lineClosed_ = true;
        ServiceLocal(fds[1].revents);
        if (lineClosed_ && !moduleToldClosed_ && ModuleHasReadAll()) TellModuleTheLineClosed();
    }
    DrainToLine();
}

// A pseudo-terminal hung up drops what its slave has not read yet.
bool TransferLine::ModuleHasReadAll() const {
    if (!toModule_.Empty()) return false;
    if (!needsTerminal_) return true;
    // Written bytes reach the slave a moment after the write.
    int waiting = 0;
    return std::chrono::steady_clock::now() - lastToModule_ >= std::chrono::milliseconds(PtyQuietMs) &&
           ioctl(port_, FIONREAD, &waiting) == 0 && waiting == 0;
}

// The module reads the end of its line, instead of waiting out its
// time-outs on a line that has fallen silent.
void TransferLine::TellModuleTheLineClosed() {
    moduleToldClosed_ = true;
    if (needsTerminal_) {
        CloseIfOpen(local_);  // the terminal is hung up
    } else {
        shutdown(local_, SHUT_WR);
    }
}

bool TransferLine::ServiceLine(short revents) {
    if ((revents & POLLOUT) && !WriteQueue(toLine_, line_, lineIsSocket_)) return false;
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return true;
    char chunk[ReadChunk];
    ssize_t n = lineIsSocket_ ? recv(line_, chunk, sizeof chunk, 0) : read(line_, chunk, sizeof chunk);
    if (n > 0) FromLine(chunk, static_cast<std::size_t>(n));
    // The end of the connection stays for the session to find once the
    // transfer is over; the module sees the line fall silent.
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

void TransferLine::ServiceLocal(short revents) {
    if (revents & POLLOUT) {
        WriteQueue(toModule_, local_, false);
        lastToModule_ = std::chrono::steady_clock::now();
    }
    if (!(revents & POLLIN)) return;
    char chunk[ReadChunk];
    ssize_t n = read(local_, chunk, sizeof chunk);
    if (n > 0) FromModule(chunk, static_cast<std::size_t>(n));
}

void TransferLine::FromLine(const char* data, std::size_t length) {
    if (!telnet_) {
        toModule_.Append(data, length);
        return;
    }
    std::string filtered, reply;
    telnet_->FromLine(data, length, filtered, reply);
    toModule_.Append(filtered.data(), filtered.size());
    toLine_.Append(reply.data(), reply.size());
}

void TransferLine::FromModule(const char* data, std::size_t length) {
    if (lineClosed_) return;  // nowhere to go
    if (!telnet_) {
        toLine_.Append(data, length);
        return;
    }
    std::string escaped;
    telnet_->ToLine(data, length, escaped);
    toLine_.Append(escaped.data(), escaped.size());
}

void TransferLine::DrainToLine() {
    if (lineClosed_) return;
    std::string last = ReadWaiting(local_, needsTerminal_ ? PtyQuietMs : 0);
    FromModule(last.data(), last.size());
    auto end = std::chrono::steady_clock::now() + DrainTime;
    while (!lineClosed_ && !toLine_.Empty()) {
        if (!WriteQueue(toLine_, line_, lineIsSocket_)) break;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{line_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

std::string TransferLine::Finish() {
    if (finished_) return {};
    finished_ = true;
    if (!relaying_) return {};
    std::uint64_t one = 1;
    (void)!write(stop_, &one, sizeof one);
    thread_.join();
    if (telnet_ && sessionTelnet_) *sessionTelnet_ = *telnet_;
    return Unread();
}

// What reached the module's end unread comes first, then what was still
// on its way there.
std::string TransferLine::Unread() {
    if (needsTerminal_) MakeRaw(port_);  // the module's program may have left it in other modes
    SetNonBlocking(port_);
    std::string unread = ReadWaiting(port_, needsTerminal_ ? PtyQuietMs : 0);
    unread.append(toModule_.Front(), toModule_.Size());
    toModule_.Consume(toModule_.Size());
    return unread;
}

}  // namespace host
