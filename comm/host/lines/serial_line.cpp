/*
 * Runs a serial device as a session's line, with its modem controls, on top of a port object that
 * leaves the result of each call in port_.rc. Open takes the lock, opens the port, configures it
 * and starts the watch on the modem inputs, in that order. Read and Write pass their counts and
 * codes through Result, which sorts them into progress, nothing yet and closed. Settings and
 * output states are remembered only after the port has accepted them.
 */
#include "host/lines/serial_line.h"

#include <cerrno>
#include <cstring>
#include <thread>

namespace host {

std::unique_ptr<SerialLine> SerialLine::Open(const std::string& device, const SerialSettings& settings,
                                             std::string& error) {
    std::unique_ptr<SerialLine> line(new SerialLine(device));
    // The lock comes before the port is opened, so a device that cannot be locked is left
    // untouched.
    if (!line->lock_.Take(device, error)) return nullptr;
    if (line->port_.OpenPort() != 0) {
        error = "cannot open serial device " + device + ": " + strerror(static_cast<int>(line->port_.rc));
        return nullptr;
    }
    // From here on Descriptor() gives the handle, which the watch below needs, and HangUp drops
    // DTR, also when Configure fails and the line is destroyed.
    line->open_ = true;
    if (!line->Configure(settings, error)) return nullptr;
    line->settings_ = settings;
    line->watch_ = std::make_unique<ModemInputWatch>(line->Descriptor());
    return line;
}

// Returns false so that a caller can report and leave in one statement. It reads port_.rc, so it
// must run before the next call on the port.
bool SerialLine::Failed(const char* what, std::string& error) {
    error = std::string("cannot ") + what + " on " + device_ + ": " + strerror(static_cast<int>(port_.rc));
    return false;
}

// The session waits out the break and the pulse: both are short (at most
// a few seconds), and the line carries nothing meanwhile anyway.
bool SerialLine::SendBreak(std::chrono::milliseconds length, std::string& error) {
    port_.SetBreakOn();
    if (port_.rc != 0) return Failed("send a break", error);
    std::this_thread::sleep_for(length);
    port_.SetBreakOff();
    return port_.rc == 0 || Failed("end the break", error);
}

bool SerialLine::SetDtr(bool on, std::string& error) {
    // Raising passes the signal's bit and a full second mask; dropping passes no bit and the mask
    // DTR_OFF. Either way the call concerns DTR alone, and SetRts does the same for RTS.
    port_.SetModemOutSig(on ? static_cast<char>(MODEM_DTR) : 0, on ? static_cast<char>(0xFF) : static_cast<char>(DTR_OFF));
    if (port_.rc != 0) return Failed(on ? "raise DTR" : "drop DTR", error);
    // Reached only on success, so a failed call leaves the remembered state as it was.
    outputs_.dtr = on;
    return true;
}

bool SerialLine::SetRts(bool on, std::string& error) {
    port_.SetModemOutSig(on ? static_cast<char>(MODEM_RTS) : 0, on ? static_cast<char>(0xFF) : static_cast<char>(RTS_OFF));
    if (port_.rc != 0) return Failed(on ? "raise RTS" : "drop RTS", error);
    outputs_.rts = on;
    return true;
}

// DTR ends up on even if it was off before. If dropping it fails, there is no wait; if raising it
// fails, outputs_ keeps it as off.
bool SerialLine::PulseDtr(std::chrono::milliseconds length, std::string& error) {
    if (!SetDtr(false, error)) return false;
    std::this_thread::sleep_for(length);
    return SetDtr(true, error);
}

std::optional<ModemInputs> SerialLine::Inputs(std::string& error) {
    unsigned char bits = port_.GetModemInSig();
    if (port_.rc != 0) {
        error = device_ + " cannot report its modem lines: " + strerror(static_cast<int>(port_.rc));
        return std::nullopt;
    }
    // The order must follow the fields of ModemInputs: cts, dsr, dcd, ri. With just the CTS and
    // DCD bits set the result is true, false, true, false.
    return ModemInputs{(bits & MODEM_CTS) != 0, (bits & MODEM_DSR) != 0, (bits & MODEM_DCD) != 0, (bits & MODEM_RI) != 0};
}

bool SerialLine::Reconfigure(const SerialSettings& settings, std::string& error) {
    // Configure works in steps, so a failure at the framing may come after the new speed is in
    // force. The old settings are therefore applied again, with their own error discarded so that
    // the caller sees the first reason. This needs settings_ to stay unchanged until success.
    if (!Configure(settings, error)) {
        std::string ignored;
        Configure(settings_, ignored);
        return false;
    }
    settings_ = settings;
    return true;
}

// Applies speed, then framing, then flow control and timeouts, and stops at the first step that
// fails. It does not touch settings_; Open and Reconfigure store them.
bool SerialLine::Configure(const SerialSettings& settings, std::string& error) {
    auto failed = [&](const char* what) {
        error = std::string("cannot set the ") + what + " of " + device_ + ": " +
                strerror(static_cast<int>(port_.rc));
        return false;
    };
    // Each port call sets rc anew, so it is checked before the next one.
    port_.SetBitRate(settings.speed);
    if (port_.rc != 0) return failed("bit rate");

    port_.lineControl.dataBits = static_cast<uint8_t>(settings.dataBits);
    switch (settings.parity) {
        case 'e':
            port_.lineControl.parity = PARITY_EVEN;
            break;
        case 'o':
            port_.lineControl.parity = PARITY_ODD;
            break;
        case 'm':
            port_.lineControl.parity = PARITY_MARK;
            break;
        case 's':
            port_.lineControl.parity = PARITY_SPACE;
            break;
        // Takes 'n', and any other letter not listed above.
        default:
            port_.lineControl.parity = PARITY_NONE;
            break;
    }
    port_.lineControl.stopBits = settings.stopBits == 2 ? STOP_2 : STOP_1;
    port_.lineControl.transmitBreak = 0;
    port_.SetLineStats();
    if (port_.rc != 0) return failed("data bits, parity and stop bits");

    // The block is read first and changed bit by bit, so that settings not named here keep their
    // values.
    port_.GetPortDCB();
    DeviceControlBlock& dcb = port_.dcb;
    // Both kinds of flow control are cleared before one is chosen; otherwise going from rtscts to
    // xonxoff would leave the two on together.
    dcb.handshake &= static_cast<uint8_t>(~DCB_CTS_OUTPUT);
    dcb.flowReplace &= static_cast<uint8_t>(~(DCB_RTS_INPUT | DCB_XON_TRANSMIT | DCB_XON_RECEIVE));
    if (settings.flow == SerialSettings::Flow::RtsCts) {
        dcb.handshake |= DCB_CTS_OUTPUT;
        dcb.flowReplace |= DCB_RTS_INPUT;
    } else if (settings.flow == SerialSettings::Flow::XonXoff) {
        dcb.flowReplace |= DCB_XON_TRANSMIT | DCB_XON_RECEIVE;
    }
    // The relay polls before it reads or writes: a read takes what is there,
    // a write waits for room no more than 10 ms.
    dcb.timeoutFlags =
        static_cast<uint8_t>((dcb.timeoutFlags & ~(DCB_READ_MASK | DCB_WRITE_INFINITE)) | DCB_READ_NOWAIT);
    dcb.writeTimeout = 0;
    dcb.readTimeout = 0;
    if (port_.SetPortDCB() != 0) return failed("flow control");
    return true;
}

SerialLine::~SerialLine() { HangUp(); }

int SerialLine::Descriptor() const { return open_ ? static_cast<int>(port_.handle) : -1; }

ssize_t SerialLine::Result(unsigned long count) {
    if (count > 0) return static_cast<ssize_t>(count);
    // No bytes with one of these codes means that nothing could move yet, so the session goes on.
    // Any other code is kept as text in error_ and ends the line.
    if (port_.rc == 0 || port_.rc == EAGAIN || port_.rc == EINTR || port_.rc == ETIMEDOUT) return WouldBlock;
    error_ = device_ + ": " + strerror(static_cast<int>(port_.rc));
    return Closed;
}

ssize_t SerialLine::Read(char* buffer, std::size_t room) {
    port_.ReadBuf(buffer, room);
    // A hang-up ends the read with what arrived and EIO; the next read reports it.
    if (port_.count > 0) return static_cast<ssize_t>(port_.count);
    return Result(0);
}

ssize_t SerialLine::Write(const char* buffer, std::size_t length) {
    port_.WriteBuf(buffer, length);
    // A partial write returns the bytes taken, even if rc holds an error; the caller has to send
    // the rest.
    return Result(port_.count);
}

void SerialLine::HangUp() {
    if (!open_) return;
    // DTR is dropped while the line still counts as open; its result is not checked, because the
    // line ends either way.
    port_.SetModemOutSig(0, static_cast<char>(DTR_OFF));
    // Makes Descriptor() return -1 and a later HangUp, such as the destructor's, do nothing.
    open_ = false;
}

}  // namespace host
