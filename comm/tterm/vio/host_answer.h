// One answer the host owes the keyboard loop: the loop expects it, asks,
// and waits; the message thread hands it over when the record arrives. An
// answer nobody expects (late, or never asked for) is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

template <class Answer>
class HostAnswer {
public:
    void Expect() {
        std::lock_guard lock(mutex_);
        answer_.reset();
        expected_ = true;
    }
    void Give(Answer answer) {
        std::lock_guard lock(mutex_);
        if (!expected_) return;
        answer_ = std::move(answer);
        expected_ = false;
        arrived_.notify_all();
    }
    // Null after `limit`, or as soon as `running` is cleared.
    std::optional<Answer> Wait(std::chrono::milliseconds limit, const std::atomic<int>& running) {
        constexpr auto kSlice = std::chrono::milliseconds(100);
        auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex_);
        while (!answer_ && running && std::chrono::steady_clock::now() < end)
            arrived_.wait_for(lock, kSlice, [this] { return answer_.has_value(); });
        expected_ = false;
        std::optional<Answer> answer = std::move(answer_);
        answer_.reset();
        return answer;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool expected_ = false;
    std::optional<Answer> answer_;
};
