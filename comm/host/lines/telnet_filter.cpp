/*
 * Runs both directions of a telnet connection. FromLine feeds received bytes one at a time through
 * state_, passes each finished option command to Negotiate and each finished sub-negotiation to
 * SubNegotiation, and both append their answers to the caller's reply, which the caller has to
 * send. The position in a command lives in members, so input may be cut at any byte. ToLine keeps
 * no state of its own but reads the localOn_ flags that Negotiate sets, so an agreed option
 * changes how later output is escaped.
 */
#include "host/lines/telnet_filter.h"

#include <algorithm>

namespace host {

namespace {

using T = TelnetFilter;

bool RemoteAccepted(unsigned char option) {
    return option == T::OptEcho || option == T::OptSga || option == T::OptBinary;
}

// SGA and BINARY stand in both lists because each direction of an option is agreed separately, in
// remoteOn_ and localOn_.
bool LocalAccepted(unsigned char option) {
    return option == T::OptSga || option == T::OptBinary || option == T::OptTerminalType ||
           option == T::OptWindowSize || option == T::OptNewEnviron;
}

void Send(std::string& reply, unsigned char verb, unsigned char option) {
    reply.push_back(static_cast<char>(T::IAC));
    reply.push_back(static_cast<char>(verb));
    reply.push_back(static_cast<char>(option));
}

// A byte of a sub-negotiation's data: IAC doubled.
void SubByte(std::string& reply, unsigned char c) {
    reply.push_back(static_cast<char>(c));
    if (c == T::IAC) reply.push_back(static_cast<char>(c));
}

void StartSub(std::string& reply, unsigned char option) {
    reply.push_back(static_cast<char>(T::IAC));
    reply.push_back(static_cast<char>(T::SB));
    reply.push_back(static_cast<char>(option));
}

void EndSub(std::string& reply) {
    reply.push_back(static_cast<char>(T::IAC));
    reply.push_back(static_cast<char>(T::SE));
}

// A NEW-ENVIRON name or value: its type bytes escaped.
void EnvironText(std::string& reply, const std::string& text) {
    for (unsigned char c : text) {
        // The types are 0 to 3, so one comparison finds them all: a 1 inside a name goes out as 2
        // 1. An IAC needs no escape here, since SubByte doubles it.
        if (c <= T::EnvUserVar) reply.push_back(static_cast<char>(T::EnvEsc));
        SubByte(reply, c);
    }
}

// Whether a NEW-ENVIRON SEND asks for USER: an empty list asks for all,
// a VAR without a name for every well-known variable.
bool AsksForUser(const std::string& request) {
    if (request.empty()) return true;
    std::size_t i = 0;
    while (i < request.size()) {
        unsigned char type = static_cast<unsigned char>(request[i++]);
        std::string name;
        while (i < request.size() && static_cast<unsigned char>(request[i]) > T::EnvUserVar) {
            if (static_cast<unsigned char>(request[i]) == T::EnvEsc && i + 1 < request.size()) ++i;
            name += request[i++];
        }
        // The type has to match as well as the name: a USERVAR called USER (3 U S E R) does not
        // count, as USER is a well-known variable.
        if (type == T::EnvVar && (name.empty() || name == "USER")) return true;
    }
    return false;
}

}  // namespace

// Answers only a change of state, and records it before sending. The first DO 31 sets localOn_[31]
// and replies 255 251 31 followed by the size; a second DO 31 adds nothing.
void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& reply) {
    switch (verb) {
        case WILL:
            if (!RemoteAccepted(option)) {
                if (!refused_[option]) refused_[option] = true, Send(reply, DONT, option);
            } else if (!remoteOn_[option]) {
                remoteOn_[option] = true, Send(reply, DO, option);
            }
            break;
        case WONT:
            if (remoteOn_[option]) remoteOn_[option] = false, Send(reply, DONT, option);
            break;
        case DO:
            if (!LocalAccepted(option)) {
                if (!refused_[option]) refused_[option] = true, Send(reply, WONT, option);
            } else if (!localOn_[option]) {
                localOn_[option] = true, Send(reply, WILL, option);
                // The size goes after the WILL just queued, so the server has our agreement before
                // the data that depends on it.
                if (option == OptWindowSize) TellWindowSize(reply);
                // A fresh agreement starts the list over, so the next SEND gets the first name.
                if (option == OptTerminalType) typeSent_ = 0;
            }
            break;
        case DONT:
            if (localOn_[option]) localOn_[option] = false, Send(reply, WONT, option);
            break;
    }
}

void TelnetFilter::SubNegotiation(std::string& reply) {
    // Both the option and the verb have to be there before they are indexed, and TellEnvironment
    // relies on these two bytes when it cuts them off. A sub-negotiation that overflowed is
    // ignored, not answered from its first part.
    if (subTooLong_ || sub_.size() < 2) return;
    const unsigned char option = static_cast<unsigned char>(sub_[0]);
    const unsigned char verb = static_cast<unsigned char>(sub_[1]);
    if (!localOn_[option] || verb != SubSend) return;
    if (option == OptTerminalType) TellTerminalType(reply);
    if (option == OptNewEnviron) TellEnvironment(reply);
}

// RFC 1091: the names in order, the last one a second time as the end of
// the list, and then from the first again.
void TelnetFilter::TellTerminalType(std::string& reply) {
    const std::vector<std::string>& names = identity_.terminalTypes;
    // Counting an empty list as one keeps count - 1 from wrapping round. With names A and B,
    // typeSent_ runs 0, 1, 2 and the answers are A, B, B; the third step would make it 3, more
    // than count, so it returns to 0.
    const std::size_t count = std::max<std::size_t>(names.size(), 1);
    const std::size_t index = std::min(typeSent_, count - 1);
    const std::string name = names.empty() ? "UNKNOWN" : names[index];
    typeSent_ = typeSent_ + 1 > count ? 0 : typeSent_ + 1;
    StartSub(reply, OptTerminalType);
    reply.push_back(static_cast<char>(SubIs));
    for (unsigned char c : name) SubByte(reply, c);
    EndSub(reply);
}

// Columns go first, then rows, each as 16 bits with the high byte first: 80 by 24 is sent as 0 80
// 0 24. A size byte of 255 is doubled like other data.
void TelnetFilter::TellWindowSize(std::string& reply) const {
    StartSub(reply, OptWindowSize);
    for (unsigned value : {identity_.columns, identity_.rows}) {
        // Without the limit a size of 70000 would lose its high bits and be told as 4464.
        value = std::min(value, 0xFFFFu);
        SubByte(reply, static_cast<unsigned char>(value >> 8));
        SubByte(reply, static_cast<unsigned char>(value & 0xFF));
    }
    EndSub(reply);
}

void TelnetFilter::TellEnvironment(std::string& reply) const {
    StartSub(reply, OptNewEnviron);
    reply.push_back(static_cast<char>(SubIs));
    // What follows the option and the verb is the list of names. Without a user, or when USER is
    // not asked for, the answer is still sent, with no variable in it.
    if (!identity_.user.empty() && AsksForUser(sub_.substr(2))) {
        reply.push_back(static_cast<char>(EnvVar));
        EnvironText(reply, "USER");
        reply.push_back(static_cast<char>(EnvValue));
        EnvironText(reply, identity_.user);
    }
    EndSub(reply);
}

void TelnetFilter::KeepSubByte(unsigned char c) {
    // Reading goes on past the limit so that the parser still finds the closing IAC SE; only the
    // storing stops.
    if (sub_.size() < SubLimit)
        sub_.push_back(static_cast<char>(c));
    else
        subTooLong_ = true;
}

void TelnetFilter::SetWindowSize(unsigned rows, unsigned columns, std::string& reply) {
    // The size is stored even while NAWS is off, so that Negotiate can tell the current one when
    // the server agrees later.
    if (rows == identity_.rows && columns == identity_.columns) return;
    identity_.rows = rows;
    identity_.columns = columns;
    if (localOn_[OptWindowSize]) TellWindowSize(reply);
}

void TelnetFilter::FromLine(const char* in, std::size_t length, std::string& data, std::string& reply) {
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (state_) {
            case State::Data:
                if (c == IAC)
                    state_ = State::Iac;
                else if (!(c == 0 && afterCr_ && !remoteOn_[OptBinary]))
                    data.push_back(static_cast<char>(c));
                // Set after the NUL test above, which needs the byte before this one. As a member
                // it also joins a CR that ends one read to the NUL that begins the next.
                afterCr_ = c == '\r';
                break;
            case State::Iac:
                // IAC (255) has to be tested first: the comparison with WILL then leaves just 251
                // to 254, the four verbs followed by an option byte.
                if (c == IAC) {
                    data.push_back(static_cast<char>(c));
                    state_ = State::Data;
                } else if (c >= WILL) {
                    verb_ = c;
                    state_ = State::Verb;
                } else if (c == SB) {
                    sub_.clear();
                    subTooLong_ = false;
                    state_ = State::Sub;
                } else {
                    state_ = State::Data;  // other commands carry nothing for us
                }
                break;
            case State::Verb:
                Negotiate(verb_, c, reply);
                state_ = State::Data;
                break;
            case State::Sub:
                if (c == IAC)
                    state_ = State::SubIac;
                else
                    KeepSubByte(c);
                break;
            case State::SubIac:
                if (c == SE) {
                    SubNegotiation(reply);
                    state_ = State::Data;
                } else {
                    // IAC IAC is a data byte; anything else after IAC is no SE and is dropped.
                    if (c == IAC) KeepSubByte(c);
                    state_ = State::Sub;
                }
                break;
        }
    }
}

void TelnetFilter::ToLine(const char* in, std::size_t length, std::string& out) const {
    const bool binary = localOn_[OptBinary];
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(in[i]);
        if (static_cast<unsigned char>(in[i]) == IAC) out.push_back(in[i]);
        // A CR that ends the buffer counts as bare, since the next byte is not known yet. CR a
        // becomes CR NUL a, while CR LF gets no NUL.
        if (!binary && in[i] == '\r' && (i + 1 == length || in[i + 1] != '\n')) out.push_back('\0');
    }
}

}  // namespace host
