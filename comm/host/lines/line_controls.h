// The controls a serial device has beside its bytes, for the command keys and
// the scripts: a break, the DTR and RTS outputs, the four modem inputs (CTS,
// DSR, DCD, RI) and the speed and framing, changed while the session runs.
// Lines without them (programs, TCP) have none. A pseudo-terminal standing in
// for a device takes a break and the outputs without a word and cannot report
// its inputs: Inputs() says so rather than inventing a state.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/session/options.h"

namespace host {

struct ModemInputs {
    bool cts = false, dsr = false, dcd = false, ri = false;
    bool operator==(const ModemInputs&) const = default;
};

struct ModemOutputs {
    bool dtr = false, rts = false;
};

class LineControls {
public:
    virtual ~LineControls() = default;

    // Each returns false with the reason in `error`.
    virtual bool SendBreak(std::chrono::milliseconds length, std::string& error) = 0;
    virtual bool SetDtr(bool on, std::string& error) = 0;
    virtual bool SetRts(bool on, std::string& error) = 0;
    // DTR off for `length`, then on again: the reset some boards take.
    virtual bool PulseDtr(std::chrono::milliseconds length, std::string& error) = 0;
    virtual std::optional<ModemInputs> Inputs(std::string& error) = 0;
    virtual ModemOutputs Outputs() const = 0;
    virtual bool Reconfigure(const SerialSettings& settings, std::string& error) = 0;
    virtual const SerialSettings& Settings() const = 0;
    // Readable when an input changed since the last TakeInputChange(); -1
    // when the device cannot tell (then nothing watches it).
    virtual int InputChangeDescriptor() const = 0;
    virtual void TakeInputChange() = 0;
};

// "DTR RTS | CTS DSR -DCD -RI" as the status line shows them; without the
// inputs "DTR RTS | inputs unknown".
std::string DescribeModemLines(const ModemOutputs& out, const std::optional<ModemInputs>& in);
// "115200 8N1 rtscts"
std::string DescribeSerialSettings(const SerialSettings& settings);
// Reads "BITS [DPS] [none|rtscts|xonxoff]" (e.g. "9600 7E1", "115200 8N1 rtscts")
// over `settings`; false with the reason.
bool ParseSerialSettings(const std::string& text, SerialSettings& settings, std::string& error);

}  // namespace host
