/*
 * Keeps the latest state of a transfer under one mutex. The observer calls overwrite parts of
 * now_, and Now hands out a whole copy, so a reader never gets a half-written update.
 * TransferStarted sets box_ and TransferEnded clears it, and Abort acts only between the two.
 */
#include "host/transfer_report.h"

#include "xfer/xferstat/status_box.h"

namespace host {

void TransferReport::Abort() {
    // The lock is held through the press, so TransferEnded cannot clear box_ between the check and
    // the call.
    std::lock_guard lock(mutex_);
    if (box_ != nullptr) box_->PressButton();
}

TransferReport::Snapshot TransferReport::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::string TransferReport::StatusLine(const Snapshot& now) {
    const TransferProgress& p = now.progress;
    // 65 seconds give "1:05" and 3725 give "62:05": minutes do not roll over into hours.
    std::string left = p.seconds_left < 0
                           ? "??"
                           : std::to_string(p.seconds_left / 60) + ":" +
                                 (p.seconds_left % 60 < 10 ? "0" : "") + std::to_string(p.seconds_left % 60);
    std::string line = (now.file.empty() ? std::string("waiting for the sender") : now.file) +
                       (now.sizeText.empty() ? "" : " " + now.sizeText) + ": " +
                       std::to_string(p.file_bytes) + " bytes, " + std::to_string(p.cps) + " cps, " + left +
                       " left, " + std::to_string(p.errors) + " errors";
    if (!now.message.empty()) line += " - " + now.message;
    return line + " (Esc aborts)";
}

void TransferReport::TransferStarted(StatusBox& box) {
    std::lock_guard lock(mutex_);
    box_ = &box;
}

void TransferReport::FileStarted(const char* name, const char* size_text, uint32_t file_size) {
    std::lock_guard lock(mutex_);
    now_.file = name != nullptr ? name : "";
    now_.sizeText = size_text != nullptr ? size_text : "";
    // The byte total carries over from the file before, and the message and file lines are left
    // standing as well.
    now_.progress = TransferProgress{file_size, 0, now_.progress.total_bytes, 0, -1, 0};
}

void TransferReport::Progress(const TransferProgress& progress) {
    std::lock_guard lock(mutex_);
    now_.progress = progress;
}

void TransferReport::FileLine(const char* text, FileOutcome) {
    std::lock_guard lock(mutex_);
    if (text != nullptr) now_.fileLines.push_back(text);
}

void TransferReport::MessageLine(const char* text) {
    std::lock_guard lock(mutex_);
    now_.message = text != nullptr ? text : "";
}

void TransferReport::TransferEnded(int) {
    std::lock_guard lock(mutex_);
    now_.ended = true;
    box_ = nullptr;  // it closes by itself from now on
}

}  // namespace host
