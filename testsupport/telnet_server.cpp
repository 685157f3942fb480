/*
 * A thread of the server's own accepts one client, sends the option offers, starts the program and
 * then serves socket, pseudo-terminal and stop_ from one poll loop. Bytes from the client go
 * through Inbound, which appends data to toProgram and turns commands into events; Hear() records
 * those and may queue a reply in toPeer. The program's output goes through Outbound() into toPeer
 * as well. Callers on other threads share heard_ under its mutex, and learn from started_ that
 * program_ may be used.
 */
#include "testsupport/telnet_server.h"

#include "testsupport/loopback_port.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr unsigned char IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
constexpr unsigned char Binary = 0, Echo = 1, Sga = 3, TerminalType = 24, WindowSize = 31;
constexpr unsigned char Is = 0, Send = 1;

std::string VerbName(unsigned char verb) {
    switch (verb) {
        case WILL:
            return "WILL";
        case WONT:
            return "WONT";
        case DO:
            return "DO";
        case DONT:
            return "DONT";
        default:
            return std::to_string(verb);
    }
}

// A sub-negotiation as Heard() tells it.
std::string SubEvent(const std::string& sub) {
    // The bytes 24, 0, V, T, 1, 0, 0 become "TTYPE VT100".
    if (sub.size() >= 2 && static_cast<unsigned char>(sub[0]) == TerminalType &&
        static_cast<unsigned char>(sub[1]) == Is)
        return "TTYPE " + sub.substr(2);
    if (sub.size() == 5 && static_cast<unsigned char>(sub[0]) == WindowSize) {
        // Two bytes, high one first: after the option byte, 0 132 0 43 gives word(1) = 132 and
        // word(3) = 43. Without the unsigned char casts a byte above 127 would be sign-extended
        // and spoil the sum.
        auto word = [&sub](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(sub[at])) << 8 |
                   static_cast<unsigned char>(sub[at + 1]);
        };
        return "NAWS " + std::to_string(word(1)) + " " + std::to_string(word(3));
    }
    return "SB " + std::to_string(sub.empty() ? 0 : static_cast<unsigned char>(sub[0]));
}

// The telnet layer of what the client sends: data, with the commands taken
// out and told as events.
class Inbound {
public:
    // The state lives in members, not locals, because a read may end anywhere: a command cut in
    // two by recv() is taken up again in the next call.
    void Take(const char* in, std::size_t length, std::string& data, std::vector<std::string>& events) {
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(in[i]);
            switch (state_) {
                case State::Data:
                    if (c == IAC)
                        state_ = State::Iac;
                    else if (binary_ || !(afterCr_ && c == 0))
                        data.push_back(static_cast<char>(c));
                    // Updated only after the test above has used the old value, so just a NUL
                    // directly behind a CR is dropped: CR NUL a becomes CR a.
                    afterCr_ = c == '\r';
                    break;
                case State::Iac:
                    afterCr_ = false;
                    if (c == IAC) {
                        data.push_back(static_cast<char>(c));
                        state_ = State::Data;
                    } else {
                        verb_ = c;
                        sub_.clear();
                        // WILL to DONT (251 to 254) are followed by an option byte; 255 was
                        // handled above. Lower commands other than SB end here and leave no event.
                        state_ = c == SB ? State::Sub : c >= WILL ? State::Option : State::Data;
                    }
                    break;
                case State::Option:
                    // Once the client sends BINARY, CR NUL is data like any other pair.
                    if (c == Binary && (verb_ == WILL || verb_ == WONT)) binary_ = verb_ == WILL;
                    events.push_back(VerbName(verb_) + " " + std::to_string(c));
                    state_ = State::Data;
                    break;
                case State::Sub:
                    if (c == IAC)
                        state_ = State::SubIac;
                    else
                        sub_.push_back(static_cast<char>(c));
                    break;
                case State::SubIac:
                    if (c == SE) {
                        events.push_back(SubEvent(sub_));
                        state_ = State::Data;
                    } else {
                        // A doubled 0xFF stands for one byte of the value: a width of 255 arrives
                        // as 0 255 255 and is kept as 0 255.
                        if (c == IAC) sub_.push_back(static_cast<char>(c));
                        state_ = State::Sub;
                    }
                    break;
            }
        }
    }

private:
    enum class State { Data, Iac, Option, Sub, SubIac } state_ = State::Data;
    bool afterCr_ = false;
    unsigned char verb_ = 0;
    bool binary_ = false;
    std::string sub_;
};

const std::string AskForTheType = {static_cast<char>(IAC),          static_cast<char>(SB),
                                   static_cast<char>(TerminalType), static_cast<char>(Send),
                                   static_cast<char>(IAC),          static_cast<char>(SE)};

void Outbound(const char* in, std::size_t length, std::string& out) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(in[i]);
        if (static_cast<unsigned char>(in[i]) == IAC) out.push_back(in[i]);
    }
}

// Writes what it can of `queue` without waiting; false when fd is gone.
bool WriteSome(int fd, std::string& queue) {
    if (queue.empty()) return true;
    ssize_t n = send(fd, queue.data(), queue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // The pseudo-terminal's master is no socket, so send() refuses it and write() takes over; that
    // does not wait either, as Serve() made the master non-blocking.
    if (n < 0 && errno == ENOTSOCK) n = write(fd, queue.data(), queue.size());
    // A short write leaves the rest at the front of the queue for the next round.
    if (n > 0) queue.erase(0, static_cast<std::size_t>(n));
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

}  // namespace

TelnetServer::TelnetServer(std::vector<std::string> argv, std::string directory, std::string log)
    : argv_(std::move(argv)), directory_(std::move(directory)), log_(std::move(log)) {
    listener_ = ListenOnLoopback(port_);
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, since Serve() uses the listener and stop_ at once.
    thread_ = std::thread([this] { Serve(); });
}

TelnetServer::~TelnetServer() {
    // Nobody reads the eventfd, so it stays readable and ends whichever poll the thread is in or
    // comes to next.
    std::uint64_t one = 1;
    (void)!write(stop_, &one, sizeof one);
    // Serve() assigns program_, so the thread must have ended before program_ is reset.
    thread_.join();
    program_.reset();
    close(stop_);
    close(listener_);
}

int TelnetServer::WaitForProgram(int timeoutMs) {
    // One deadline covers both waits: if the client takes 1200 ms of 5000 to connect, the program
    // has 3800 left to end.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!started_) {
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    int status = -1;
    return program_->Wait(static_cast<int>(std::max<long long>(left.count(), 0)), status) ? status : -1;
}

void TelnetServer::Serve() {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0 || fds[1].revents) return;
    int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    fcntl(pty_.master(), F_SETFL, fcntl(pty_.master(), F_GETFL) | O_NONBLOCK);
    const unsigned char offers[] = {IAC, WILL, Echo,   IAC, WILL, Sga,          IAC, WILL, Binary,
                                    IAC, DO,   Binary, IAC, DO,   TerminalType, IAC, DO,   WindowSize};
    send(peer, offers, sizeof offers, MSG_NOSIGNAL);
    program_ = std::make_unique<Child>(argv_, ChildOptions{directory_, log_, pty_.slave(), -1, 0});
    // The program should hold the only slave descriptors, so that reading the master fails once it
    // has ended; Relay() takes that as the end.
    pty_.CloseSlave();
    // Set after program_, which WaitForProgram() uses as soon as it sees this.
    started_ = true;
    Relay(peer);
    close(peer);
}

std::vector<std::string> TelnetServer::Heard() {
    std::lock_guard lock(heardMutex_);
    return heard_;
}

void TelnetServer::Hear(const std::string& event, std::string& toPeer) {
    {
        std::lock_guard lock(heardMutex_);
        heard_.push_back(event);
    }
    if (event == "WILL " + std::to_string(TerminalType)) toPeer += AskForTheType;
    // With the answers VT100, ANSI, ANSI, VT100 the first three each bring another request; the
    // third equals the second and sets typesRestarted_, so the fourth is only recorded.
    if (event.rfind("TTYPE ", 0) == 0 && !typesRestarted_) {
        typesRestarted_ = event == lastType_;
        lastType_ = event;
        toPeer += AskForTheType;
    }
    unsigned columns = 0, rows = 0;
    if (std::sscanf(event.c_str(), "NAWS %u %u", &columns, &rows) == 2) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(pty_.master(), TIOCSWINSZ, &size);
    }
}

void TelnetServer::Relay(int peer) {
    Inbound inbound;
    std::vector<std::string> events;
    std::string toProgram, toPeer;
    bool programOpen = true;
    char chunk[65536];
    for (;;) {
        pollfd fds[3] = {{peer, POLLIN, 0}, {pty_.master(), 0, 0}, {stop_, POLLIN, 0}};
        // Asked for only while something is queued: a writable socket would otherwise make every
        // poll return at once.
        if (!toPeer.empty()) fds[0].events |= POLLOUT;
        // A side whose output has more than 65536 bytes waiting is not polled for input until the
        // queue shrinks, so a slow reader holds back the sender instead of growing the queue.
        if (toProgram.size() > sizeof chunk) fds[0].events &= ~POLLIN;
        if (programOpen && toPeer.size() <= sizeof chunk) fds[1].events |= POLLIN;
        if (programOpen && !toProgram.empty()) fds[1].events |= POLLOUT;
        // poll() skips a negative descriptor. Clearing the events would not do, as a hang-up is
        // reported regardless and the loop would spin.
        if (!programOpen) fds[1].fd = -1;
        // After EINTR the revents are still zero, so the round does nothing and the poll is
        // repeated.
        if (poll(fds, 3, -1) < 0 && errno != EINTR) return;
        if (fds[2].revents) return;
        // Hang-ups and errors go through recv() too: data still waiting is taken first, and only
        // its end or error closes the relay.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
            if (n > 0) inbound.Take(chunk, static_cast<std::size_t>(n), toProgram, events);
            for (const std::string& event : events) Hear(event, toPeer);
            events.clear();
        }
        if ((fds[0].revents & POLLOUT) && !WriteSome(peer, toPeer)) return;
        // The result is not needed here: the program's end is noticed by the read below.
        if (fds[1].revents & POLLOUT) WriteSome(pty_.master(), toProgram);
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(pty_.master(), chunk, sizeof chunk);
            if (n > 0)
                Outbound(chunk, static_cast<std::size_t>(n), toPeer);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                programOpen = false;  // the program has ended; what it said still goes out
        }
    }
}

}  // namespace testsupport
