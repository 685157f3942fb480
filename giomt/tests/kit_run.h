// Runs the kit's exported functions by protocol and direction, and a
// watchdog that ends a peer which outlives its time (which also closes the
// line, so the kit returns).
#pragma once

#include "giomt/giomt.h"
#include "testsupport/child.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace giomt_test {

enum class Kind { Xmodem, Ymodem, Zmodem };

// Sends files (Xmodem: the first only) or receives into target (Xmodem: the
// file; else the directory). True when the kit's result says success.
bool RunKit(Kind kind, bool send, const std::vector<std::string>& files, const std::string& target,
            XferParams& params, int* rawResult = nullptr);

class Watchdog {
public:
    Watchdog(testsupport::Child& child, int limitMs);
    ~Watchdog();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

}  // namespace giomt_test
