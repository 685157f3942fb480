// The line a session talks to: a program on a pseudo-terminal, a serial
// device or a TCP connection. The relay polls Descriptor() and moves bytes
// with Read and Write, which never block.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace host {

class LineControls;

class Line {
public:
    // What Read and Write report besides a byte count.
    static constexpr ssize_t WouldBlock = -1;
    static constexpr ssize_t Closed = -2;

    virtual ~Line() = default;

    // A descriptor to poll for reading and writing.
    virtual int Descriptor() const = 0;
    // Bytes read (> 0), WouldBlock, or Closed (end of line or an error).
    virtual ssize_t Read(char* buffer, std::size_t room) = 0;
    // Bytes taken (> 0), WouldBlock, or Closed.
    virtual ssize_t Write(const char* buffer, std::size_t length) = 0;
    // The terminal's size, for lines that have one (a pseudo-terminal).
    virtual void SetWindowSize(unsigned rows, unsigned columns) { (void)rows, (void)columns; }
    // Ends the line: hangs up a modem, ends the program, closes the socket.
    virtual void HangUp() = 0;
    // Why the line closed, when it was not simply the far end going away.
    virtual std::string Error() const { return {}; }
    // Bytes written that the far end has not taken yet, when the line can
    // tell (a program that has not read its input).
    virtual std::optional<std::size_t> Untaken() const { return std::nullopt; }
    // The next Read returns bytes sent before urgent data that has not been
    // read yet, and no further (a TCP connection's urgent mark).
    virtual bool BeforeUrgentMark() const { return false; }
    // Break, DTR, RTS, the modem's lines and the speed, for a line that has
    // them (a serial device); null otherwise.
    virtual LineControls* Controls() { return nullptr; }
};

}  // namespace host
