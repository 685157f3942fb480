// Dials a modem on a serial line before the session starts, from its record
// of "modem.lst": the initialisation string, then the dial prefix, the
// number and the dial suffix, and waits for the connect word or a failure
// word. In the strings a '~' is a half-second pause; every other byte,
// carriage returns included, goes to the modem as it stands. At the end of a
// session the record's hang-up string is sent before DTR drops.
#pragma once

#include <chrono>
#include <string>

#include "host/lines/line.h"
#include "setup/modem_list.h"

namespace host {

class ModemDialer {
public:
    struct Result {
        bool connected = false;
        // Why dialing failed: the failure word the modem answered, or a line error or time-out.
        std::string failure;
    };

    // Dialing stops as soon as `stop` (a descriptor, -1 for none) is readable:
    // the host's signals, so Ctrl+C does not wait for the modem's time-out.
    explicit ModemDialer(Line& line, int stop = -1,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(500))
        : line_(line), stop_(stop), pause_(pause) {}

    // "NULL" (a record whose strings are empty) dials nothing and connects at once.
    Result Dial(const setup::ModemRecord& modem, const std::string& number);
    void HangUp(const setup::ModemRecord& modem);

private:
    using Clock = std::chrono::steady_clock;
    bool Send(const std::string& text);
    Result SendFailed() const;
    // Waits up to `ms` for `events` on the line; false when stopped or timed out.
    bool Wait(short events, int ms);
    bool WriteAll(const char* bytes, std::size_t length);
    // Reads the modem's answer lines until one starts with a word of `modem`
    // (the connect word, a failure word, or "OK" when `okEnds`), or `deadline`.
    // It reads a byte at a time, so what the far end sends after the connect
    // line stays on the line for the session.
    Result Await(const setup::ModemRecord& modem, Clock::time_point deadline, bool okEnds);

    Line& line_;
    int stop_;
    bool stopped_ = false;
    std::chrono::milliseconds pause_;
};

}  // namespace host
