// A session's record of its line, fed by the relay's tap: the capture to a
// file (--capture, the terminal's command key and menu entry through
// TM_CAPTURE, a script's CommCapture) and the hex view's feed. Names typed
// in the terminal or given to a script are in the user's directory for logs
// ("LogLoc" of comm.ini, else the user's state directory), which is made
// private (0700) when a capture needs it; --capture's name is the user's own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/record/capture.h"
#include "host/record/capture_format.h"
#include "host/record/hex_feed.h"
#include "host/session/relay.h"

namespace host {

class SessionRecord final : public RelayTap {
public:
    struct Setup {
        bool lineIsUtf8 = false;
        std::string terminalType = "kaltrix-vt100";
        unsigned rows = 24, columns = 80;
        std::string logDirectory;  // "LogLoc", or empty for the user's state directory
        CaptureFormat defaultFormat = CaptureFormat::Text;
        bool recordInput = false;  // a cast records what is sent too
        HexFeed::Send sendHex;
    };
    // What became of a request, for the status line and the log.
    struct Outcome {
        bool done = false;
        std::string line;
    };

    explicit SessionRecord(Setup setup);

    // `path` as given; `typed` names one in the directory for logs when relative.
    Outcome StartCapture(const std::string& path, std::optional<CaptureFormat> named, bool typed);
    Outcome StopCapture();
    bool Capturing() const { return capture_ != nullptr; }
    const std::string& CaptureFile() const;
    // kaltrix-YYYYMMDD-HHMMSS with the default format's extension, in the directory for logs.
    std::string DefaultCaptureName() const;
    std::string LogDirectory() const;

    void Resized(unsigned rows, unsigned columns);
    void TransferStarted(const std::string& protocol);
    void SetHexView(bool on) { hex_.Enable(on); }
    // The hex view's records that wait for room; on every turn of the loop.
    void FlushHexView() { hex_.Flush(); }

    // The capture's descriptor to poll (-1 without one), and its service
    // when readable or on a turn of the loop: the outcome of a capture that
    // is over, once.
    int WakeDescriptor() const { return capture_ ? capture_->WakeDescriptor() : -1; }
    std::optional<Outcome> Service();

    void Received(std::string_view bytes) override;
    void Shown(std::string_view inLineCharset, std::string_view cells) override;
    void Sent(std::string_view bytes) override;
    bool HasRoom() const override { return !capture_ || capture_->HasRoom(); }

private:
    std::string Ended(const std::string& how);

    Setup setup_;
    HexFeed hex_;
    std::unique_ptr<Capture> capture_;
};

}  // namespace host
