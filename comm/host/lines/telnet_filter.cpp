#include "host/lines/telnet_filter.h"

namespace host {

namespace {

bool RemoteAccepted(unsigned char option) {
    return option == TelnetFilter::OptEcho || option == TelnetFilter::OptSga ||
           option == TelnetFilter::OptBinary;
}

bool LocalAccepted(unsigned char option) {
    return option == TelnetFilter::OptSga || option == TelnetFilter::OptBinary;
}

void Send(std::string& reply, unsigned char verb, unsigned char option) {
    reply.push_back(static_cast<char>(TelnetFilter::IAC));
    reply.push_back(static_cast<char>(verb));
    reply.push_back(static_cast<char>(option));
}

}  // namespace

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& reply) {
    switch (verb) {
        case WILL:
            if (!RemoteAccepted(option))
                Send(reply, DONT, option);
            else if (!remoteOn_[option])
                remoteOn_[option] = true, Send(reply, DO, option);
            break;
        case WONT:
            if (remoteOn_[option]) remoteOn_[option] = false, Send(reply, DONT, option);
            break;
        case DO:
            if (!LocalAccepted(option))
                Send(reply, WONT, option);
            else if (!localOn_[option])
                localOn_[option] = true, Send(reply, WILL, option);
            break;
        case DONT:
            if (localOn_[option]) localOn_[option] = false, Send(reply, WONT, option);
            break;
    }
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
                afterCr_ = c == '\r';
                break;
            case State::Iac:
                if (c == IAC) {
                    data.push_back(static_cast<char>(c));
                    state_ = State::Data;
                } else if (c >= WILL) {
                    verb_ = c;
                    state_ = State::Verb;
                } else {
                    state_ = c == SB ? State::Sub : State::Data;  // other commands carry nothing for us
                }
                break;
            case State::Verb:
                Negotiate(verb_, c, reply);
                state_ = State::Data;
                break;
            case State::Sub:
                if (c == IAC) state_ = State::SubIac;
                break;
            case State::SubIac:
                state_ = c == SE ? State::Data : State::Sub;
                break;
        }
    }
}

void TelnetFilter::ToLine(const char* in, std::size_t length, std::string& out) const {
    const bool binary = localOn_[OptBinary];
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(in[i]);
        if (static_cast<unsigned char>(in[i]) == IAC) out.push_back(in[i]);
        if (!binary && in[i] == '\r' && (i + 1 == length || in[i + 1] != '\n')) out.push_back('\0');
    }
}

}  // namespace host
