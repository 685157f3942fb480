// A small telnet server on loopback for one connection, as the far end of a
// session's --telnet line: it offers ECHO, SUPPRESS-GO-AHEAD and BINARY both
// ways and asks for TERMINAL-TYPE and NAWS, as telnetd does; then runs a
// program on a raw pseudo-terminal and relays between it and the
// connection, doubling 0xFF on the way out and taking doubled 0xFF, every
// command and (until the client sends BINARY) CR NUL out of what comes in.
// It asks for the terminal's types until one comes twice in a row (the end
// of the list), and once more to see the list start again; each size the
// client tells becomes its pseudo-terminal's. What it hears of the options
// is kept in order (Heard()): "WILL 24", "WONT 31", "TTYPE VT100",
// "NAWS 132 43" (width, height). Nothing else is answered.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/pty_pair.h"

namespace testsupport {

class TelnetServer {
public:
    // Listens at once; the program starts when the client connects and runs
    // in `directory`, its standard error into `log`.
    TelnetServer(std::vector<std::string> argv, std::string directory, std::string log);
    // Ends the program and closes the connection.
    ~TelnetServer();
    TelnetServer(const TelnetServer&) = delete;
    TelnetServer& operator=(const TelnetServer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The program's exit code once it has ended within timeoutMs, else -1.
    int WaitForProgram(int timeoutMs);
    // What the client said of the options, so far.
    std::vector<std::string> Heard();

private:
    void Serve();
    void Relay(int peer);
    // A command or sub-negotiation from the client: kept, and answered when
    // it asks for the next terminal type.
    void Hear(const std::string& event, std::string& toPeer);

    std::vector<std::string> argv_;
    std::string directory_;
    std::string log_;
    int listener_ = -1;
    int stop_ = -1;  // an eventfd
    unsigned short port_ = 0;
    PtyPair pty_;
    std::unique_ptr<Child> program_;
    std::atomic<bool> started_{false};
    std::mutex heardMutex_;
    std::vector<std::string> heard_;
    std::string lastType_;
    bool typesRestarted_ = false;
    std::thread thread_;
};

}  // namespace testsupport
