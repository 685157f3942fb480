// A TCP connection as the session's line (--tcp HOST:PORT). The far end
// closing the connection closes the line. Urgent data is read in its place
// in the stream; BeforeUrgentMark() tells the relay when a read ends at it
// (a telnet server's Synch).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/lines/line.h"

namespace host {

class TcpLine : public Line {
public:
    // Connects, trying each address of the host in turn; null and error set
    // when none answers (refused, unreachable, or no answer in 20 seconds).
    static std::unique_ptr<TcpLine> Connect(const std::string& host, const std::string& port,
                                            std::string& error);
    ~TcpLine() override;

    int Descriptor() const override { return socket_; }
    ssize_t Read(char* buffer, std::size_t room) override;
    ssize_t Write(const char* buffer, std::size_t length) override;
    void HangUp() override;
    std::string Error() const override { return error_; }
    bool BeforeUrgentMark() const override;

private:
    TcpLine(int socket, std::string address) : socket_(socket), address_(std::move(address)) {}
    ssize_t Failed(int err);
    int socket_;
    std::string address_;  // HOST:PORT as the user gave it, for messages
    std::string error_;
};

}  // namespace host
