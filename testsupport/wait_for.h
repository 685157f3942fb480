// The one wait of the tests: a condition polled until it holds. Its bound only
// catches a hang (a loaded machine must never make a test fail), and a test
// that needs to know what was awaited says so in its assertion's message.
//
//   ASSERT_TRUE(testsupport::WaitFor([&] { return Screen().find("$ ") != npos; })) << "the prompt";
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Long enough for anything a test waits for on a machine loaded with builds.
inline constexpr std::chrono::milliseconds kHangBound{60000};

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = kHangBound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

}  // namespace testsupport
