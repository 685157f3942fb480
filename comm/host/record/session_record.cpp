/*
 * Owns at most one capture and the hex feed, and passes the line's traffic on: received and sent
 * bytes go to each, shown text only to the capture. The terminal's size is kept up to date even
 * with no capture, since the next StartCapture() hands it over. A capture ends through
 * StopCapture() or, after a failure, through Service(), and both build their message in Ended().
 */
#include "host/record/session_record.h"

#include <ctime>

#include "corelib/config_search.h"

namespace host {

SessionRecord::SessionRecord(Setup setup) : setup_(std::move(setup)), hex_(setup_.sendHex) {}

std::string SessionRecord::LogDirectory() const {
    return setup_.logDirectory.empty() ? corelib::UserStateDirectory() : setup_.logDirectory;
}

std::string SessionRecord::DefaultCaptureName() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "kaltrix-%Y%m%d-%H%M%S", &local);
    return LogDirectory() + "/" + name + CaptureExtension(setup_.defaultFormat);
}

const std::string& SessionRecord::CaptureFile() const {
    // The return is a reference, so the case without a capture needs a string that outlives the
    // call.
    static const std::string none;
    return capture_ ? capture_->Path() : none;
}

SessionRecord::Outcome SessionRecord::StartCapture(const std::string& path, std::optional<CaptureFormat> named,
                                                   bool typed) {
    if (capture_) return {false, "a capture to " + capture_->Path() + " runs already"};
    if (path.empty()) return {false, "name a file to capture to"};
    std::string file = path;
    // A typed "a.txt" becomes the log directory, a slash and "a.txt"; an absolute path stays as
    // typed.
    if (typed && file[0] != '/') file = LogDirectory() + "/" + file;
    std::string error;
    // The directory is made only if the file lies directly in it; a typed name with a
    // subdirectory, or an absolute path elsewhere, creates nothing.
    if (typed && file.substr(0, file.rfind('/')) == LogDirectory() &&
        !corelib::MakeDirectories(LogDirectory(), 0700, error))
        return {false, "cannot capture: " + error};
    CaptureSetup setup;
    setup.format = ChooseCaptureFormat(named, file, setup_.defaultFormat);
    setup.lineIsUtf8 = setup_.lineIsUtf8;
    setup.terminalType = setup_.terminalType;
    setup.rows = setup_.rows;
    setup.columns = setup_.columns;
    capture_ = Capture::Start(file, setup, setup_.recordInput, error);
    if (!capture_) return {false, error};
    return {true, std::string("capturing (") + CaptureFormatName(setup.format) + ") to " + file};
}

std::string SessionRecord::Ended(const std::string& how) {
    // The path is copied first because the capture is gone when the message is built.
    const std::string path = capture_->Path();
    const std::size_t bytes = capture_->Finish();
    capture_.reset();
    return "capture " + how + ": " + std::to_string(bytes) + " bytes in " + path;
}

SessionRecord::Outcome SessionRecord::StopCapture() {
    if (!capture_) return {false, "no capture runs"};
    return {true, Ended("ended")};
}

std::optional<SessionRecord::Outcome> SessionRecord::Service() {
    if (!capture_) return std::nullopt;
    capture_->TakeWake();
    std::optional<std::string> failure = capture_->TakeFailure();
    if (!failure) return std::nullopt;
    // Ended() resets the capture, so the next call returns nothing and the failure is told once.
    return Outcome{false, Ended("stopped, " + *failure)};
}

void SessionRecord::Resized(unsigned rows, unsigned columns) {
    if (rows == setup_.rows && columns == setup_.columns) return;
    setup_.rows = rows;
    setup_.columns = columns;
    if (capture_) capture_->Resized(rows, columns);
}

void SessionRecord::TransferStarted(const std::string& protocol) {
    if (capture_) capture_->TransferStarted(protocol);
}

void SessionRecord::Received(std::string_view bytes) {
    if (capture_) capture_->Received(bytes);
    hex_.Received(bytes);
}

void SessionRecord::Shown(std::string_view inLineCharset, std::string_view cells) {
    if (capture_) capture_->Shown(inLineCharset, cells);
}

void SessionRecord::Sent(std::string_view bytes) {
    if (capture_) capture_->Sent(bytes);
    hex_.Sent(bytes);
}

}  // namespace host
