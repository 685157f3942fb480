/*
 * Dials by writing command strings to the line and matching the modem's answers, line by line,
 * against a deadline. Dial sends the initialisation and awaits OK, then sends the number and
 * awaits the connect word. Send and Await both rest on Wait, which also watches the stop
 * descriptor; once that is readable, stopped_ stays set and further waits fail.
 */
#include "host/dialing/modem_dialer.h"

#include <poll.h>

namespace host {

namespace {

// How long a modem may take to answer its initialisation with OK. One that
// does not answer at all (echo and result codes off) is dialed anyway.
constexpr std::chrono::seconds InitAnswerTime(3);

// Dial compares a failure with this text to tell a silent modem from other failures.
constexpr const char* NoAnswer = "no answer from the modem";

// Far more than a modem says to one command. A line that sends more without
// an answer word is no modem answering (a far end or noise streaming in): the
// dial ends there instead of reading it a byte at a time until the time-out.
constexpr std::size_t AnswerBudget = 16 * 1024;

// An empty word matches nothing; otherwise a record without a connect word would connect at the
// first line end. "CONNECT 9600" starts with "CONNECT".
bool StartsWith(const std::string& line, const std::string& word) {
    return !word.empty() && line.compare(0, word.size(), word) == 0;
}

// Never negative, because poll takes a negative time-out as waiting for ever.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

// A stop wins even when the line is ready at the same moment. With `events` 0 this serves Send as
// a pause that a stop can cut short.
bool ModemDialer::Wait(short events, int ms) {
    pollfd fds[2] = {{line_.Descriptor(), events, 0}, {stop_, POLLIN, 0}};
    int n = ::poll(fds, stop_ >= 0 ? 2 : 1, ms);
    if (stop_ >= 0 && (fds[1].revents & POLLIN)) stopped_ = true;
    return n > 0 && !stopped_;
}

bool ModemDialer::WriteAll(const char* bytes, std::size_t length) {
    // Set once for the block, so waits for room share these ten seconds rather than each getting
    // their own.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (length > 0) {
        ssize_t n = line_.Write(bytes, length);
        if (n == Line::Closed) return false;
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (!Wait(POLLOUT, MillisecondsUntil(deadline))) return false;
    }
    return true;
}

bool ModemDialer::Send(const std::string& text) {
    std::size_t start = 0;
    // The loop runs one step past the end to send the piece after the last '~'. "~~+++~ATH" makes
    // two pauses, sends "+++", pauses once and sends "ATH".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '~') continue;
        if (i > start && !WriteAll(text.data() + start, i - start)) return false;
        if (i < text.size()) {
            Wait(0, static_cast<int>(pause_.count()));
            // Wait also returns false when the pause has simply run out, so stopped_ has to tell
            // the two apart.
            if (stopped_) return false;
        }
        start = i + 1;
    }
    return true;
}

ModemDialer::Result ModemDialer::Await(const setup::ModemRecord& modem, Clock::time_point deadline,
                                       bool okEnds) {
    Result result;
    std::string answer;
    std::size_t heard = 0;
    for (;;) {
        int wait = MillisecondsUntil(deadline);
        if (wait == 0 || (!Wait(POLLIN, wait) && stopped_)) {
            result.failure = stopped_ ? "dialing was interrupted" : NoAnswer;
            return result;
        }
        char c;
        ssize_t n = line_.Read(&c, 1);
        if (n == Line::Closed) {
            result.failure = "the line closed while dialing";
            return result;
        }
        // Nothing to read yet is no failure: the loop waits again under the same deadline.
        if (n <= 0) continue;
        if (++heard > AnswerBudget) {
            result.failure =
                "the modem sends without end: " + std::to_string(AnswerBudget / 1024) + " KiB and no answer";
            return result;
        }
        if (c != '\r' && c != '\n') {
            // Longer lines keep their first 256 characters, which still lets the words be matched
            // at the start.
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
        if (okEnds && answer == "OK") return result;
        // Other lines, such as an echoed command or the empty one between CR and LF, are dropped.
        answer.clear();
    }
}

ModemDialer::Result ModemDialer::SendFailed() const {
    Result result;
    result.failure = stopped_ ? "dialing was interrupted" : "cannot write to the modem";
    return result;
}

ModemDialer::Result ModemDialer::Dial(const setup::ModemRecord& modem, const std::string& number) {
    if (modem.initialisation.empty() && modem.dialPrefix.empty() && modem.dialSuffix.empty()) {
        Result nullModem;
        nullModem.connected = true;
        return nullModem;
    }
    if (!modem.initialisation.empty()) {
        if (!Send(modem.initialisation)) return SendFailed();
        Result init = Await(modem, Clock::now() + InitAnswerTime, true);
        // OK leaves both fields unset and dialing goes on, as it does after a time-out. A connect
        // word, a failure word or a line error already decides the call.
        if (init.connected || (!init.failure.empty() && init.failure != NoAnswer)) return init;
    }
    if (!Send(modem.dialPrefix + number + modem.dialSuffix)) return SendFailed();
    // The record's time-out starts once the dial string is out, so pauses in it do not count.
    return Await(modem, Clock::now() + std::chrono::seconds(modem.timeoutSeconds), false);
}

void ModemDialer::HangUp(const setup::ModemRecord& modem) {
    if (!modem.hangUp.empty()) Send(modem.hangUp);
}

}  // namespace host
