// Modems on the far end of a test line (a pty master or a socket). FakeModem
// answers "OK" to each command line and to the dials the answers given in
// turn (the last one again once they are used up; nothing for an empty one),
// and records what it received and the longest quiet time between two
// bytes; FloodingModem never answers and sends without end.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class FakeModem {
public:
    FakeModem(int fd, std::string dialAnswer) : FakeModem(fd, std::vector<std::string>{std::move(dialAnswer)}) {}
    FakeModem(int fd, std::vector<std::string> dialAnswers) : fd_(fd), answers_(std::move(dialAnswers)) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeModem() {
        stop_ = true;
        thread_.join();
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Waits until what was received ends with `tail`.
    bool WaitFor(const std::string& tail, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            std::string r = Received();
            if (r.size() >= tail.size() && r.compare(r.size() - tail.size(), tail.size(), tail) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::chrono::milliseconds LongestGap() {
        std::lock_guard<std::mutex> lock(mutex_);
        return longestGap_;
    }

private:
    void Serve() {
        std::string command;
        auto last = std::chrono::steady_clock::now();
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char c;
            if (::read(fd_, &c, 1) != 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the device is closed for now
                continue;
            }
            auto now = std::chrono::steady_clock::now();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!received_.empty())
                    longestGap_ = std::max(longestGap_,
                                           std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
                received_ += c;
            }
            last = now;
            if (c != '\r') {
                command += c;
                continue;
            }
            std::string reply = std::string("\r\nOK\r\n");
            if (command.rfind("ATD", 0) == 0) {
                reply = answers_[std::min(dials_, answers_.size() - 1)];
                ++dials_;
            }
            if (!reply.empty() && ::write(fd_, reply.data(), reply.size()) < 0) return;
            command.clear();
        }
    }

    int fd_;
    std::vector<std::string> answers_;
    std::size_t dials_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string received_;
    std::chrono::milliseconds longestGap_{0};
};

// A modem that never answers but streams text (a far end already talking, or
// noise) as fast as the line takes it, reading and dropping what it is sent.
class FloodingModem {
public:
    FloodingModem(int fd, std::string text) : fd_(fd) {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        while (block_.size() < 4096) block_ += text;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FloodingModem() {
        stop_ = true;
        thread_.join();
    }

private:
    void Serve() {
        char sink[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (p.revents & POLLOUT) (void)!::write(fd_, block_.data(), block_.size());
            if (p.revents & POLLIN) (void)!::read(fd_, sink, sizeof sink);
        }
    }

    int fd_;
    std::string block_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
