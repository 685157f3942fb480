// The telnet protocol between a TCP line and the data pipe (--telnet).
// Received: doubled IAC bytes become one data byte, commands are dropped
// (the Synch's DM among them; the relay drops the data before the Synch),
// option requests and the sub-negotiations of the options we do are
// answered; until the server sends BINARY, its CR NUL (a bare carriage
// return) arrives as CR. Sent: every 0xFF data byte is doubled.
//
// Accepted options: the server may ECHO, SUPPRESS-GO-AHEAD and send BINARY;
// we agree to SUPPRESS-GO-AHEAD, BINARY, TERMINAL-TYPE, NAWS and NEW-ENVIRON
// ourselves. TERMINAL-TYPE (RFC 1091) answers each SEND with the next of
// our names, the last one twice to mark the end, then starts again. NAWS
// (RFC 1073) tells the terminal's size on agreeing and on every change.
// NEW-ENVIRON (RFC 1572) tells USER when one is set, and nothing else.
// Every other request is refused once (DO with WONT, WILL with DONT) and
// later ones for that option go unanswered; a request for a state we are
// already in is not answered either, so two peers never loop. A
// sub-negotiation longer than any we read is skipped to its end unread.
//
// The terminal sends CR for Enter, as a VT100 does. On a connection that is
// not binary our way a bare CR is sent as CR NUL, so the server sees a
// carriage return and not the start of a CR LF pair; CR LF passes as it is.
// Once we send BINARY, every byte but IAC passes unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace host {

class TelnetFilter {
public:
    static constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                                   SE = 240;
    static constexpr unsigned char OptBinary = 0, OptEcho = 1, OptSga = 3, OptTerminalType = 24,
                                   OptWindowSize = 31, OptNewEnviron = 39;
    // Sub-negotiation verbs of TERMINAL-TYPE and NEW-ENVIRON.
    static constexpr unsigned char SubIs = 0, SubSend = 1;
    // NEW-ENVIRON's types.
    static constexpr unsigned char EnvVar = 0, EnvValue = 1, EnvEsc = 2, EnvUserVar = 3;
    // The longest sub-negotiation read (a NEW-ENVIRON SEND with its names).
    static constexpr std::size_t SubLimit = 512;

    // What a server that asks is told.
    struct Identity {
        std::vector<std::string> terminalTypes;  // TERMINAL-TYPE, in order; none: "UNKNOWN"
        std::string user;                        // NEW-ENVIRON USER; empty: not told
        unsigned rows = 24, columns = 80;        // NAWS until the first SetWindowSize
    };

    // What a server that asks is told from now on.
    void Introduce(Identity identity) { identity_ = std::move(identity); }

    // Splits bytes from the line into data for the terminal and answers to
    // send back on the line. A command cut between two reads is carried over.
    void FromLine(const char* in, std::size_t length, std::string& data, std::string& reply);
    // Data for the line: IAC doubled, and a bare CR followed by NUL unless
    // we send BINARY.
    void ToLine(const char* in, std::size_t length, std::string& out) const;
    // The terminal's new size; told at once (into `reply`) when NAWS is agreed.
    void SetWindowSize(unsigned rows, unsigned columns, std::string& reply);

private:
    void Negotiate(unsigned char verb, unsigned char option, std::string& reply);
    void KeepSubByte(unsigned char c);
    void SubNegotiation(std::string& reply);
    void TellTerminalType(std::string& reply);
    void TellWindowSize(std::string& reply) const;
    void TellEnvironment(std::string& reply) const;

    enum class State { Data, Iac, Verb, Sub, SubIac } state_ = State::Data;
    unsigned char verb_ = 0;
    bool afterCr_ = false;              // the last data byte received was CR
    std::array<bool, 256> remoteOn_{};  // the server does it (after its WILL and our DO)
    std::array<bool, 256> localOn_{};   // we do it (after its DO and our WILL)
    std::array<bool, 256> refused_{};   // refused once, in either direction
    Identity identity_;
    std::size_t typeSent_ = 0;  // TERMINAL-TYPE answers since the list last started
    std::string sub_;           // the sub-negotiation being read, without IAC SB
    bool subTooLong_ = false;
};

}  // namespace host
