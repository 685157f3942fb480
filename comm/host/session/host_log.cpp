/*
 * Passes messages through two filters before Put stamps them and flushes them to the file. Write
 * compares a message's shape with the run in progress, and a new shape closes that run first; what
 * the run lets through must then pass WithinMinute. No timer runs here, so a held count comes out
 * only with a later message or in the destructor.
 */
#include "host/session/host_log.h"

#include <cctype>
#include <ctime>

namespace host {

namespace {

// The message with every run of digits as one '#'.
std::string Shape(const std::string& message) {
    std::string shape;
    for (char c : message) {
        bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!digit)
            shape.push_back(c);
        else if (shape.empty() || shape.back() != '#')
            shape.push_back('#');
    }
    return shape;
}

std::string Printable(const std::string& message) {
    std::string text;
    for (char c : message) {
        // Plain char may be signed; without the cast a byte from 0x80 up could compare below 0x20
        // and UTF-8 text would be escaped.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text.push_back(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
    }
    return text;
}

std::string HeldNotice(unsigned long held) {
    return "(" + std::to_string(held) + " messages not logged in the last minute)";
}

}  // namespace

HostLog::~HostLog() {
    if (!file_) return;
    // CloseRun goes first because its own line may be held back and raise minuteHeld_; the last
    // notice then goes straight to Put, past the limit.
    CloseRun();
    if (minuteHeld_ > 0) Put(HeldNotice(minuteHeld_));
    std::fclose(file_);
}

bool HostLog::Open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "ae");
    return file_ != nullptr;
}

void HostLog::Write(const std::string& message) {
    if (!file_) return;
    std::string shape = Shape(message);
    if (shape != runShape_) {
        CloseRun();
        runShape_ = std::move(shape);
    }
    // Eight messages of one shape give five lines and runHeld_ 3. Those held here return before
    // WithinMinute, so they use up none of the minute's lines.
    if (++runLength_ > RunLines) {
        ++runHeld_;
        return;
    }
    if (WithinMinute()) Put(Printable(message));
}

void HostLog::CloseRun() {
    if (runHeld_ > 0 && WithinMinute())
        Put("(" + std::to_string(runHeld_) + " more messages like the last one)");
    runShape_.clear();
    runLength_ = 0;
    runHeld_ = 0;
}

// Counts one line against this minute's; false when it is to be held back.
bool HostLog::WithinMinute() {
    Clock::time_point now = Clock::now();
    if (now - minuteStart_ >= std::chrono::minutes(1)) {
        unsigned long held = minuteHeld_;
        minuteStart_ = now;
        minuteLines_ = 0;
        minuteHeld_ = 0;
        // The notice takes the first of the new minute's 1000 lines, which leaves 999.
        if (held > 0) {
            ++minuteLines_;
            Put(HeldNotice(held));
        }
    }
    if (minuteLines_ >= MinuteLines) {
        ++minuteHeld_;
        return false;
    }
    ++minuteLines_;
    return true;
}

void HostLog::Put(const std::string& text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "%s %s\n", stamp, text.c_str());
    std::fflush(file_);
}

}  // namespace host
