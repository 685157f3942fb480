/*
 * Carries bytes between a line and a terminal pipe through two queues, translating telnet on the
 * way if asked to. ReadLine fills toTerminal_ and WriteTerminal drains it; ReadTerminal fills
 * toLine_ and WriteLine drains it. Each of the four returns false only when its own end has
 * closed.
 */
#include "host/Relay.h"

#include <string>

#include "host/Line.h"
#include "host/PipeChannel.h"

Relay::Relay(bool telnet) : telnet_(telnet ? std::make_unique<TelnetFilter>() : nullptr) {}

bool Relay::ReadLine(Line& line) {
    ssize_t n = line.Read(chunk_, sizeof chunk_);
    if (n == Line::Closed) return false;
    // No bytes this time is not an end, so the relay goes on.
    if (n <= 0) return true;
    if (!telnet_) {
        toTerminal_.Append(chunk_, static_cast<std::size_t>(n));
        return true;
    }
    std::string data, reply;
    telnet_->FromLine(chunk_, static_cast<std::size_t>(n), data, reply);
    toTerminal_.Append(data.data(), data.size());
    // The filter's answers to the peer share the queue with typed data.
    toLine_.Append(reply.data(), reply.size());
    return true;
}

bool Relay::WriteLine(Line& line) {
    while (!toLine_.Empty()) {
        ssize_t n = line.Write(toLine_.Front(), toLine_.Size());
        if (n == Line::Closed) return false;
        // What was not accepted stays queued for the next call.
        if (n <= 0) break;
        toLine_.Consume(static_cast<std::size_t>(n));
    }
    return true;
}

bool Relay::ReadTerminal(PipeChannel& pipe) {
    ssize_t n = pipe.Read(chunk_, sizeof chunk_);
    if (n == PipeChannel::Closed) return false;
    if (n <= 0) return true;
    if (!telnet_) {
        toLine_.Append(chunk_, static_cast<std::size_t>(n));
        return true;
    }
    std::string escaped;
    TelnetFilter::ToLine(chunk_, static_cast<std::size_t>(n), escaped);
    toLine_.Append(escaped.data(), escaped.size());
    return true;
}

bool Relay::WriteTerminal(PipeChannel& pipe) {
    while (!toTerminal_.Empty()) {
        ssize_t n = pipe.Write(toTerminal_.Front(), toTerminal_.Size());
        if (n == PipeChannel::Closed) return false;
        if (n <= 0) break;
        toTerminal_.Consume(static_cast<std::size_t>(n));
    }
    return true;
}
