// Whether a call that must not block for ever (a destructor that ends a
// thread, a shutdown) returns in time. The call runs on a helper thread, so
// a hang fails the test that asked, by name, and not the whole program by
// its time-out; a helper still inside the call at the limit is left behind.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace testsupport {

template <class Call>
bool ReturnsWithin(std::chrono::milliseconds limit, Call call) {
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> done = returned->get_future();
    std::thread helper([returned, call = std::move(call)]() mutable {
        call();
        returned->set_value();
    });
    if (done.wait_for(limit) == std::future_status::ready) {
        helper.join();
        return true;
    }
    helper.detach();
    return false;
}

}  // namespace testsupport
