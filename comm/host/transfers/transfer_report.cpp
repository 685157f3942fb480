#include "host/transfers/transfer_report.h"

#include <csignal>

#include "host/session/gui.h"

namespace host {

namespace {

// An outside program that has not gone a second after it was asked to is
// stopped by force.
constexpr auto StopGrace = std::chrono::seconds(1);

}  // namespace

void TransferReport::Abort() {
    std::lock_guard lock(mutex_);
    if (Gui* gui = StartedGui(); box_ != nullptr && gui != nullptr) gui->PressButton(*box_);
    if (program_ <= 0) return;
    auto now = std::chrono::steady_clock::now();
    if (stopAsked_ == std::chrono::steady_clock::time_point{}) {
        stopAsked_ = now;
        kill(program_, SIGTERM);
    } else if (now - stopAsked_ >= StopGrace) {
        kill(program_, SIGKILL);
    }
}

TransferReport::Snapshot TransferReport::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

transfer_records::TransferStatusRecord TransferReport::StatusRecord(const std::string& protocol,
                                                                    const Snapshot& now) {
    const TransferProgress& p = now.progress;
    transfer_records::TransferStatusRecord r;
    r.protocol = protocol;
    r.file = now.file;
    r.sizeText = now.sizeText;
    r.fileSize = p.file_size;
    r.bytesDone = p.file_bytes;
    r.cps = p.cps;
    r.secondsLeft = p.seconds_left < 0 ? -1 : p.seconds_left;
    r.errors = p.errors;
    r.message = now.message;
    return r;
}

void TransferReport::TransferStarted(StatusBox& box) {
    std::lock_guard lock(mutex_);
    box_ = &box;
}

void TransferReport::FileStarted(const char* name, const char* size_text, uint32_t file_size) {
    std::lock_guard lock(mutex_);
    now_.file = name != nullptr ? name : "";
    now_.sizeText = size_text != nullptr ? size_text : "";
    now_.progress = TransferProgress{file_size, 0, now_.progress.total_bytes, 0, -1, 0};
}

void TransferReport::Progress(const TransferProgress& progress) {
    std::lock_guard lock(mutex_);
    now_.progress = progress;
}

void TransferReport::FileLine(const char* text, FileOutcome outcome) {
    std::lock_guard lock(mutex_);
    if (text == nullptr) return;
    std::string line = text;
    if (outcome != FileOutcome::Failed) {
        now_.fileLines.push_back(line);
        return;
    }
    // "name : Failed N Errors": the name; the reason is the transfer's.
    const std::size_t colon = line.rfind(" : ");
    now_.failedFiles.push_back(colon == std::string::npos ? line : line.substr(0, colon));
}

std::string TransferReport::Outcome(const std::string& protocol, bool completed, const std::string& into,
                                    const Snapshot& now) {
    std::string outcome = protocol + (completed ? ": completed" : ": failed");
    if (!into.empty()) outcome += " into " + into;
    if (!completed) {
        std::string reason;
        for (auto it = now.lastMessages.rbegin(); it != now.lastMessages.rend() && reason.empty(); ++it)
            if (*it != "Failed" && *it != "Success") reason = *it;
        if (!reason.empty()) outcome += "; " + reason;
    }
    for (const std::string& line : now.fileLines) outcome += "; " + line;
    for (const std::string& name : now.failedFiles)
        if (name != "Failed") outcome += "; " + name + (into.empty() ? " not sent" : " not received");
    return outcome;
}

void TransferReport::MessageLine(const char* text) {
    std::lock_guard lock(mutex_);
    KeepMessage(text != nullptr ? text : "");
}

void TransferReport::KeepMessage(const std::string& text) {
    now_.message = text;
    // A module's own reason ("File Write Error") is often followed by the
    // kit's plain "Failed": both are kept.
    constexpr std::size_t Kept = 2;
    if (now_.message.empty() || (!now_.lastMessages.empty() && now_.lastMessages.back() == now_.message))
        return;
    now_.lastMessages.push_back(now_.message);
    if (now_.lastMessages.size() > Kept) now_.lastMessages.erase(now_.lastMessages.begin());
}

void TransferReport::ProgramStarted(pid_t pid) {
    std::lock_guard lock(mutex_);
    program_ = pid;
    if (pid > 0) {
        now_.message = module_ + " runs";  // a state, no reason for the outcome
        return;
    }
    KeepMessage(module_ + ": the transfer program could not be started");
    now_.programFailed = true;
}

// Called while the ended program is not reaped yet, so Abort never signals
// a process that took over its number.
void TransferReport::ProgramEnded(const xfer_host::ProgramEnd& end) {
    std::lock_guard lock(mutex_);
    program_ = 0;
    if (!end.started) return;
    if (stopAsked_ != std::chrono::steady_clock::time_point{}) {
        // Stopped before it ended of itself: whatever it exits with, it did not finish.
        KeepMessage(module_ + ": the transfer program was stopped");
        now_.programFailed = true;
    } else if (end.signalled) {
        KeepMessage(module_ + ": the transfer program was ended by signal " + std::to_string(end.code));
        now_.programFailed = true;
    } else if (end.code != 0) {
        KeepMessage(module_ + ": the transfer program ended with exit status " + std::to_string(end.code));
        now_.programFailed = true;
    } else {
        now_.message = module_ + ": the transfer program ended";
    }
}

void TransferReport::TransferEnded(int) {
    std::lock_guard lock(mutex_);
    now_.ended = true;
    box_ = nullptr;  // it closes by itself from now on
}

}  // namespace host
