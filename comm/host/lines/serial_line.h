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
#include "host/lines/uucp_lock.h"
#include "host/session/options.h"

namespace host {

class SerialLine : public Line {
public:
    static std::unique_ptr<SerialLine> Open(const std::string& device, const SerialSettings& settings,
                                            std::string& error);
    ~SerialLine() override;

    int Descriptor() const override;
    ssize_t Read(char* buffer, std::size_t room) override;
    ssize_t Write(const char* buffer, std::size_t length) override;
    void HangUp() override;
    std::string Error() const override { return error_; }

private:
    explicit SerialLine(const std::string& device) : port_(device.c_str(), 0), device_(device) {}
    bool Configure(const SerialSettings& settings, std::string& error);
    ssize_t Result(unsigned long count);

    UucpLock lock_;  // taken before the port is opened, removed after it is closed
    ComPort port_;
    std::string device_;
    std::string error_;
    bool open_ = false;
};

}  // namespace host
