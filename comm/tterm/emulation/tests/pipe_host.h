// Test stand-in for the host's end of "CommPipe": serves the pipe in a private
// pipe directory (KALTRIX_PIPE_DIR) that it removes again, sends the line's
// bytes, collects what the terminal sends back and sees the terminal stop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "corelib/pipes.h"
#include "testsupport/temp_dir.h"
#include "tterm/emulation/terminal.h"

class PipeHost {
public:
    PipeHost() {
        if (directory_.Made())
            pipe_ = std::make_unique<NamedPipe>(name_, 1, NP_ACCESS_DUPLEX, 0, 1024, 1024, 1000);
    }
    PipeHost(const PipeHost&) = delete;
    PipeHost& operator=(const PipeHost&) = delete;

    bool Serving() const { return pipe_ != nullptr && pipe_->rc == 0; }
    // Accepts the terminal once it has opened the pipe.
    bool Accept() { return pipe_ != nullptr && pipe_->Connect() == 0; }
    // Drops the connection and the pipe, as a host that goes away.
    void Leave() { pipe_.reset(); }

    // Sends bytes and pauses, so that the terminal reads each piece on its own.
    bool Send(const std::string& bytes) {
        std::string copy = bytes;
        const bool sent = pipe_->WriteBuf(copy.data(), copy.size()) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return sent;
    }

    // What the terminal sent, once `count` bytes arrived or the time passed.
    std::string Receive(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            const unsigned long waiting = pipe_->GetCharWaitRead();
            if (waiting == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char buffer[256];
            pipe_->ReadBuf(buffer, std::min<unsigned long>(waiting, sizeof buffer));
            received.append(buffer, pipe_->bytesRead);
        }
        return received;
    }

private:
    char name_[9] = "CommPipe";
    testsupport::PrivatePipeDirectory directory_{"kaltrix-tterm"};
    std::unique_ptr<NamedPipe> pipe_;
};

// Waits (5 s at most) until the terminal has stopped, as it does once its
// host has gone.
inline bool WaitUntilStopped(const Terminal& terminal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (terminal.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !terminal.Running();
}
