// The line as a protocol module gets it for one transfer (the port of its
// request), and what stands behind it:
//
// - a serial device, a program's pseudo-terminal or a plain TCP connection:
//   the line's own descriptor, which the module uses as it is;
// - a telnet line: one end of a socket pair; a thread of the transfer line
//   relays between the other end and the TCP socket through the session's
//   telnet layer (0xFF doubled on the way out, commands taken out and
//   answered on the way in), so the module sees the data and nothing else;
// - a module whose program needs a terminal device (C-Kermit refuses a
//   socket, and a pseudo-terminal's master, as its line) on a TCP or program
//   line: the slave of a raw pseudo-terminal of the transfer's own, its
//   master relayed to the line the same way (through the telnet layer on a
//   telnet line).
//
// Where a relay runs, the bytes the session already took from the stream for
// the transfer (an automatic download's trigger and what followed it) reach
// the module first; when the line closes, the module's line closes too. At
// the end the relay stops only once the module's last bytes are on the line,
// and what the far end sent that the module did not read comes back to the
// session, so nothing is lost either way. The telnet layer's state (options
// agreed meanwhile, a command cut at the end) goes back to the session's
// filter.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/session/byte_queue.h"
#include "host/lines/telnet_filter.h"

namespace host {

// Whether the programs of a module (by its display name) need a terminal
// device as their line: "CKermit" (xferkermit) does.
bool ModuleNeedsTerminal(const std::string& module);

class TransferLine {
public:
    struct Setup {
        enum class Kind { Device, ProgramMaster, Socket };
        int line;                // the session's line
        Kind kind;               // a serial device, a pseudo-terminal's master, a TCP socket
        TelnetFilter* telnet;    // the session's telnet layer, or null
        bool needsTerminal;      // the module's program needs a terminal device
        std::string firstBytes;  // taken from the stream for the transfer (past the telnet layer)
    };

    // Null and why in `error` when the socket pair or pseudo-terminal
    // cannot be made.
    static std::unique_ptr<TransferLine> Open(Setup setup, std::string& error);
    // Finishes a transfer line that was not finished.
    ~TransferLine();
    TransferLine(const TransferLine&) = delete;
    TransferLine& operator=(const TransferLine&) = delete;

    // The descriptor for the module's request.
    int Port() const { return port_; }
    // Once the module has ended: stops the relay and returns what the far
    // end sent that the module did not read (past the telnet layer).
    std::string Finish();

private:
    explicit TransferLine(const Setup& setup);
    bool MakeRelay(std::string& error);
    void Relay();
    bool ServiceLine(short revents);
    void ServiceLocal(short revents);
    bool ModuleHasReadAll() const;
    void TellModuleTheLineClosed();
    void FromLine(const char* data, std::size_t length);
    void FromModule(const char* data, std::size_t length);
    // The module's last bytes out on the line, within a few seconds.
    void DrainToLine();
    std::string Unread();

    int line_;
    bool lineIsSocket_;
    TelnetFilter* sessionTelnet_;
    bool needsTerminal_;
    std::string firstBytes_;
    int port_ = -1;   // the module's end
    int local_ = -1;  // the relay's end: the other socket, or the pseudo-terminal's master
    int stop_ = -1;   // an eventfd
    bool relaying_ = false;
    bool finished_ = false;
    bool lineClosed_ = false;
    bool moduleToldClosed_ = false;
    std::chrono::steady_clock::time_point lastToModule_{};
    std::unique_ptr<TelnetFilter> telnet_;  // the session's, copied for the relay's thread
    ByteQueue toModule_;
    ByteQueue toLine_;
    std::thread thread_;
};

}  // namespace host
