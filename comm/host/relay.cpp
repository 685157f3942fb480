/*
 * Moves bytes both ways between a line and a terminal's pipe through two queues: a read appends to
 * the queue for the other side, and a write drains that queue as far as its endpoint accepts. With
 * a telnet filter, the data passes through it in both directions, and its replies join the queue
 * that carries the terminal's input to the line. Each method returns false only when its own
 * endpoint has closed.
 */
#include "host/relay.h"

#include <string>

#include "host/line.h"
#include "host/pipe_channel.h"

namespace host {

namespace {

// Hands the queue's bytes to `to` until it takes no more; false once it is closed.
template <class Endpoint>
bool Drain(ByteQueue& queue, Endpoint& to) {
    while (!queue.Empty()) {
        ssize_t n = to.Write(queue.Front(), queue.Size());
        if (n == Endpoint::Closed) return false;
        // Any other result of zero or below leaves the rest queued for the next call.
        if (n <= 0) break;
        queue.Consume(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Relay::Relay(bool telnet) : telnet_(telnet ? std::make_unique<TelnetFilter>() : nullptr) {}

bool Relay::ReadLine(Line& line) {
    ssize_t n = line.Read(chunk_, sizeof chunk_);
    if (n == Line::Closed) return false;
    if (n <= 0) return true;
    if (!telnet_) {
        toTerminal_.Append(chunk_, static_cast<std::size_t>(n));
        return true;
    }
    std::string data, reply;
    telnet_->FromLine(chunk_, static_cast<std::size_t>(n), data, reply);
    toTerminal_.Append(data.data(), data.size());
    toLine_.Append(reply.data(), reply.size());
    return true;
}

bool Relay::WriteLine(Line& line) { return Drain(toLine_, line); }

bool Relay::ReadTerminal(PipeChannel& pipe) {
    ssize_t n = pipe.Read(chunk_, sizeof chunk_);
    if (n == PipeChannel::Closed) return false;
    if (n <= 0) return true;
    if (!telnet_) {
        toLine_.Append(chunk_, static_cast<std::size_t>(n));
        return true;
    }
    std::string escaped;
    telnet_->ToLine(chunk_, static_cast<std::size_t>(n), escaped);
    toLine_.Append(escaped.data(), escaped.size());
    return true;
}

bool Relay::WriteTerminal(PipeChannel& pipe) { return Drain(toTerminal_, pipe); }

}  // namespace host
