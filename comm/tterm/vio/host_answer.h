// One answer the host owes the keyboard loop: the loop expects it, asks,
// and waits in the event loop, which reads the message pipe and hands the
// answer over when the record arrives. An answer nobody expects (late, or
// never asked for) is dropped.
#pragma once

#include <chrono>
#include <optional>

template <class Answer>
class HostAnswer {
public:
    void Expect() {
        answer_.reset();
        expected_ = true;
    }
    void Give(Answer answer) {
        if (!expected_) return;
        answer_ = std::move(answer);
        expected_ = false;
    }
    // Runs `waitEvents(milliseconds)` (one turn of the event loop) until the
    // answer has come; null after `limit`, or as soon as `running()` is false.
    template <class Running, class WaitEvents>
    std::optional<Answer> Wait(std::chrono::milliseconds limit, Running running, WaitEvents waitEvents) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (auto now = std::chrono::steady_clock::now(); !answer_ && running() && now < end;
             now = std::chrono::steady_clock::now())
            waitEvents(static_cast<unsigned long>(
                std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
        expected_ = false;
        std::optional<Answer> answer = std::move(answer_);
        answer_.reset();
        return answer;
    }

private:
    bool expected_ = false;
    std::optional<Answer> answer_;
};
