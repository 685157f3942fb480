/*
 * Dials a modem over a line that is already open: sends the initialisation and waits for its OK,
 * sends the number between prefix and suffix, then reads answer lines until one decides the call.
 * Dial drives the sequence, Send and WriteAll put the text out with its pauses, and Await reads
 * and judges the answers. Waits on the line run against steady-clock deadlines.
 */
#include "host/modem_dialer.h"

#include <poll.h>
#include <thread>

namespace host {

namespace {

// How long a modem may take to answer its initialisation with OK. One that
// does not answer at all (echo and result codes off) is dialed anyway.
constexpr std::chrono::seconds InitAnswerTime(3);

// An empty word matches nothing, so an unset connect word does not turn the first answer into a
// connection. "CONNECT 9600" matches "CONNECT".
bool StartsWith(const std::string& line, const std::string& word) {
    return !word.empty() && line.compare(0, word.size(), word) == 0;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

bool ModemDialer::WriteAll(const char* bytes, std::size_t length) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (length > 0) {
        ssize_t n = line_.Write(bytes, length);
        if (n == Line::Closed) return false;
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        // The line took nothing: wait for room, but only for what is left of the ten seconds,
        // which cover the whole call.
        pollfd p{line_.Descriptor(), POLLOUT, 0};
        if (::poll(&p, 1, MillisecondsUntil(deadline)) <= 0) return false;
    }
    return true;
}

bool ModemDialer::Send(const std::string& text) {
    std::size_t start = 0;
    // '~' is a pause and is not sent: "+++~ATH" writes "+++", sleeps for pause_, then writes
    // "ATH". Going one past the end sends the last piece too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '~') continue;
        if (i > start && !WriteAll(text.data() + start, i - start)) return false;
        if (i < text.size()) std::this_thread::sleep_for(pause_);
        start = i + 1;
    }
    return true;
}

ModemDialer::Result ModemDialer::Await(const setup::ModemRecord& modem, Clock::time_point deadline,
                                       bool okEnds) {
    Result result;
    std::string answer;
    for (;;) {
        int wait = MillisecondsUntil(deadline);
        pollfd p{line_.Descriptor(), POLLIN, 0};
        if (wait == 0 || ::poll(&p, 1, wait) < 0) {
            result.failure = "no answer from the modem";
            return result;
        }
        char c;
        ssize_t n = line_.Read(&c, 1);
        if (n == Line::Closed) {
            result.failure = "the line closed while dialing";
            return result;
        }
        if (n <= 0) continue;
        if (c != '\r' && c != '\n') {
            // A long run without a line end cannot grow the answer without bound; the words are
            // compared at its start, so the lost tail does not matter.
            if (answer.size() < 256) answer += c;
            continue;
        }
        if (StartsWith(answer, modem.connectWord)) {
            result.connected = true;
            return result;
        }
        for (const std::string& word : modem.failureWords) {
            if (StartsWith(answer, word)) {
                result.failure = word;
                return result;
            }
        }
        // Leaves both connected and failure unset, which Dial takes as leave to go on.
        if (okEnds && answer == "OK") return result;
        answer.clear();
    }
}

ModemDialer::Result ModemDialer::Dial(const setup::ModemRecord& modem, const std::string& number) {
    Result result;
    // With no strings at all nothing is sent, not even the number, and the line counts as
    // connected.
    if (modem.initialisation.empty() && modem.dialPrefix.empty() && modem.dialSuffix.empty()) {
        result.connected = true;
        return result;
    }
    if (!modem.initialisation.empty()) {
        if (!Send(modem.initialisation)) {
            result.failure = "cannot write to the modem";
            return result;
        }
        Result init = Await(modem, Clock::now() + InitAnswerTime, true);
        // Only OK and silence lead on to dialing. The text compared must stay the same as the one
        // Await sets.
        if (init.connected || (!init.failure.empty() && init.failure != "no answer from the modem"))
            return init;
    }
    if (!Send(modem.dialPrefix + number + modem.dialSuffix)) {
        result.failure = "cannot write to the modem";
        return result;
    }
    return Await(modem, Clock::now() + std::chrono::seconds(modem.timeoutSeconds), false);
}

void ModemDialer::HangUp(const setup::ModemRecord& modem) {
    if (!modem.hangUp.empty()) Send(modem.hangUp);
}

}  // namespace host
