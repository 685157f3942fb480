/*
 * Hands data between a script's thread and the loop through slots guarded by mutex_. The script's
 * side fills a slot and wakes the loop, which empties it by a swap in one of the Take calls.
 * Script calls that need room or a reply sleep on taken_ or answered_, and a halt ends those
 * sleeps too. The halt and interrupt marks are atomics, so they can be read without the lock.
 */
#include "host/scripts/script_link.h"

#include <cstdint>
#include <unistd.h>

namespace host {

namespace {

// Question numbers go up across every script of the process; 0 is none.
std::atomic<std::uint32_t> lastQuestion{0};

}  // namespace

void ScriptLink::Wake() {
    uint64_t one = 1;
    // Wakes add up in the eventfd's counter, so several before the loop reads it become one
    // wake-up.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Runs inside a signal handler, so it uses atomics and write() alone: locking mutex_ here could
// deadlock if the signal landed while this thread held it.
void ScriptLink::NoteInterrupt() {
    interpreterHalting_.store(true);
    interrupted_.store(true);
    Wake();
}

bool ScriptLink::Send(std::string_view text) {
    std::unique_lock lock(mutex_);
    // The limit is tested before the append, so one text may pass it: with 65,535 bytes waiting,
    // 100 more go in and make 65,635. A halt shows here as received_.Ended().
    taken_.wait(lock, [&] { return lineClosed_ || received_.Ended() || outgoing_.size() < SendLimit; });
    if (lineClosed_ || received_.Ended()) return false;
    outgoing_.append(text);
    lock.unlock();
    Wake();
    return true;
}

std::string ScriptLink::CallEntry(const std::string& name) {
    if (halted_.load()) return "failed the script is halted";
    if (!callEntry_) return "failed no dialing directory here";
    return callEntry_(name, [this] { return halted_.load(); });
}

void ScriptLink::Halt() {
    halted_.store(true);
    received_.End();
    { std::lock_guard lock(mutex_); }
    // Taking and dropping the lock first means that a waiter has either seen the halt or is
    // already asleep; otherwise a notify between its test and its sleep would be lost.
    taken_.notify_all();
    answered_.notify_all();
}

std::string ScriptLink::AskUser(const std::string& prompt) {
    std::unique_lock lock(mutex_);
    if (halted_.load()) return std::string();
    std::uint32_t number = ++lastQuestion;
    // The counter wraps to 0 after 4,294,967,295, and 0 stands for no question, so another number
    // is drawn.
    if (number == 0) number = ++lastQuestion;
    question_ = Question{number, prompt};
    openQuestion_ = number;
    answer_.reset();
    lock.unlock();
    Wake();
    lock.lock();
    // An answer may come while the lock is down for Wake(); the condition is tested before
    // sleeping, so it still counts.
    answered_.wait(lock, [&] { return answer_ || halted_.load(); });
    question_.reset();
    openQuestion_ = 0;
    // A halt wins over an answer that has also arrived.
    std::string line = halted_.load() ? std::string() : answer_.value_or("");
    answer_.reset();
    return line;
}

LineReply ScriptLink::AskLine(const LineRequest& request) {
    std::unique_lock lock(mutex_);
    if (halted_.load() || lineClosed_) return {};
    lineRequest_ = request;
    lineReply_.reset();
    lineAsked_ = true;
    lock.unlock();
    Wake();
    lock.lock();
    answered_.wait(lock, [&] { return lineReply_ || halted_.load() || lineClosed_; });
    // From here AnswerLine() drops a reply that comes after a halt or a closed line ended the
    // wait.
    lineAsked_ = false;
    lineRequest_.reset();
    LineReply reply = lineReply_.value_or(LineReply{});
    lineReply_.reset();
    return reply;
}

std::optional<LineRequest> ScriptLink::TakeLineRequest() {
    std::lock_guard lock(mutex_);
    std::optional<LineRequest> request;
    request.swap(lineRequest_);
    return request;
}

void ScriptLink::AnswerLine(const LineReply& reply) {
    {
        std::lock_guard lock(mutex_);
        if (!lineAsked_) return;
        lineReply_ = reply;
    }
    answered_.notify_all();
}

std::optional<ScriptLink::Question> ScriptLink::TakeQuestion() {
    std::lock_guard lock(mutex_);
    std::optional<Question> question;
    question.swap(question_);
    return question;
}

bool ScriptLink::Answer(std::uint32_t number, const std::string& line) {
    {
        std::lock_guard lock(mutex_);
        if (number == 0 || number != openQuestion_ || answer_) return false;
        answer_ = line;
    }
    answered_.notify_all();
    return true;
}

void ScriptLink::Ended(int returnCode) {
    {
        std::lock_guard lock(mutex_);
        returnCode_ = returnCode;
    }
    Wake();
}

void ScriptLink::ShowLine(const std::string& line, bool trace) {
    {
        std::lock_guard lock(mutex_);
        shownLine_ = line;
        // A plain line starts the report afresh; a 13th trace line in a row pushes out the oldest.
        if (!trace) trace_.clear();
        if (trace) trace_.push_back(line);
        if (trace_.size() > TraceKept) trace_.pop_front();
    }
    Wake();
}

void ScriptLink::Failed() {
    std::lock_guard lock(mutex_);
    std::string report;
    for (const std::string& line : trace_) report += (report.empty() ? "" : "\n") + line;
    failure_ = report;
}

std::optional<std::string> ScriptLink::TakeFailure() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> failure;
    failure.swap(failure_);
    return failure;
}

std::optional<std::string> ScriptLink::TakeShownLine() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> line;
    line.swap(shownLine_);
    return line;
}

std::string ScriptLink::TakeOutgoing() {
    std::string taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(outgoing_);
    }
    // The buffer was emptied whole, so all waiting senders test for room again.
    taken_.notify_all();
    return taken;
}

void ScriptLink::LineClosed() {
    {
        std::lock_guard lock(mutex_);
        lineClosed_ = true;
        // Bytes the loop has not taken yet are dropped with the line.
        outgoing_.clear();
    }
    received_.End();
    taken_.notify_all();
    answered_.notify_all();
}

std::optional<int> ScriptLink::ReturnCode() const {
    std::lock_guard lock(mutex_);
    return returnCode_;
}

}  // namespace host
