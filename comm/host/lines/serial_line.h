// A serial device as the session's line (--line DEV), through corelib's
// ComPort: locked as the other serial programs expect (UucpLock), opened
// exclusively and raw, set to the asked bit rate, framing and
// flow control, read without waiting. HangUp drops DTR, so a modem hangs up,
// and the port's own settings come back when it is closed.
#pragma once

#include <memory>
#include <string>

#include "corelib/com_port.h"
#include "host/lines/line.h"
#include "host/lines/line_controls.h"
#include "host/lines/modem_input_watch.h"
#include "host/lines/uucp_lock.h"
#include "host/session/options.h"

namespace host {

class SerialLine : public Line, public LineControls {
public:
    static std::unique_ptr<SerialLine> Open(const std::string& device, const SerialSettings& settings,
                                            std::string& error);
    ~SerialLine() override;

    int Descriptor() const override;
    ssize_t Read(char* buffer, std::size_t room) override;
    ssize_t Write(const char* buffer, std::size_t length) override;
    void HangUp() override;
    std::string Error() const override { return error_; }
    LineControls* Controls() override { return this; }

    bool SendBreak(std::chrono::milliseconds length, std::string& error) override;
    bool SetDtr(bool on, std::string& error) override;
    bool SetRts(bool on, std::string& error) override;
    bool PulseDtr(std::chrono::milliseconds length, std::string& error) override;
    std::optional<ModemInputs> Inputs(std::string& error) override;
    ModemOutputs Outputs() const override { return outputs_; }
    bool Reconfigure(const SerialSettings& settings, std::string& error) override;
    const SerialSettings& Settings() const override { return settings_; }
    int InputChangeDescriptor() const override { return watch_ ? watch_->Descriptor() : -1; }
    void TakeInputChange() override {
        if (watch_) watch_->Take();
    }

private:
    explicit SerialLine(const std::string& device) : port_(device.c_str(), 0), device_(device) {}
    bool Configure(const SerialSettings& settings, std::string& error);
    ssize_t Result(unsigned long count);
    bool Failed(const char* what, std::string& error);

    UucpLock lock_;  // taken before the port is opened, removed after it is closed
    ComPort port_;
    std::string device_;
    std::string error_;
    bool open_ = false;
    SerialSettings settings_;
    ModemOutputs outputs_{true, true};  // an opened port raises both
    std::unique_ptr<ModemInputWatch> watch_;
};

}  // namespace host
