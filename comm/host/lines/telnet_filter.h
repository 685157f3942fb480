// The telnet protocol between a TCP line and the data pipe (--telnet).
// Received: doubled IAC bytes become one data byte, commands and
// sub-negotiations are dropped, and option requests are answered; until the
// server sends BINARY, its CR NUL (a bare carriage return) arrives as CR. Sent: every
// 0xFF data byte is doubled.
//
// Accepted options: the server may ECHO, SUPPRESS-GO-AHEAD and send BINARY;
// we agree to SUPPRESS-GO-AHEAD and BINARY ourselves. Every other request is
// refused (DO with WONT, WILL with DONT). A request for a state we are already
// in is not answered, so two peers never loop on acknowledgements.
//
// The terminal sends CR for Enter, as a VT100 does. On a connection that is
// not binary our way a bare CR is sent as CR NUL, so the server sees a
// carriage return and not the start of a CR LF pair; CR LF passes as it is.
// Once we send BINARY, every byte but IAC passes unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace host {

class TelnetFilter {
public:
    static constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                                   SE = 240;
    static constexpr unsigned char OptBinary = 0, OptEcho = 1, OptSga = 3;

    // Splits bytes from the line into data for the terminal and answers to
    // send back on the line. A command cut between two reads is carried over.
    void FromLine(const char* in, std::size_t length, std::string& data, std::string& reply);
    // Data for the line: IAC doubled, and a bare CR followed by NUL unless
    // we send BINARY.
    void ToLine(const char* in, std::size_t length, std::string& out) const;

private:
    void Negotiate(unsigned char verb, unsigned char option, std::string& reply);

    enum class State { Data, Iac, Verb, Sub, SubIac } state_ = State::Data;
    unsigned char verb_ = 0;
    bool afterCr_ = false;              // the last data byte received was CR
    std::array<bool, 256> remoteOn_{};  // the server does it (after its WILL and our DO)
    std::array<bool, 256> localOn_{};   // we do it (after its DO and our WILL)
};

}  // namespace host
