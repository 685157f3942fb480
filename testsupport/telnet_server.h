// A small telnet server on loopback for one connection, as the far end of a
// session's --telnet line: it offers ECHO, SUPPRESS-GO-AHEAD and BINARY both
// ways, then runs a program on a raw pseudo-terminal and relays between it
// and the connection, doubling 0xFF on the way out and taking doubled 0xFF,
// every command and (until the client sends BINARY) CR NUL out of what
// comes in. Commands are not answered:
// the client's answers to its offers are all it expects.
#pragma once

#include <atomic>
#include <memory>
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

private:
    void Serve();
    void Relay(int peer);

    std::vector<std::string> argv_;
    std::string directory_;
    std::string log_;
    int listener_ = -1;
    int stop_ = -1;  // an eventfd
    unsigned short port_ = 0;
    PtyPair pty_;
    std::unique_ptr<Child> program_;
    std::atomic<bool> started_{false};
    std::thread thread_;
};

}  // namespace testsupport
