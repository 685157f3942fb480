// Records the transfer kit's status callbacks and answers them as a test
// wants.
#pragma once

#include "giomt/giomt.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace giomt_test {

struct Recorder {
    std::vector<int> codes;
    std::vector<uint32_t> resumedAt;
    std::vector<std::string> started;  // files announced by codes 23..26
    std::string unread;                // handed back by code 30
    int duplicateAnswer = XferAnswerSkip;
    uint64_t abortAfterBytes = 0;  // 0: never abort
    uint64_t bytes = 0;            // progress seen of the current file
    std::atomic<bool> abortNow{false};
    int64_t abortAnsweredMs = 0;  // steady clock, when the first poll was answered 1

    XferParams Params(int fd, uint32_t options);
    bool Saw(int code) const;
    bool SawAnyError() const;
    static int Callback(int code, void* info, XferParams* params);
};

}  // namespace giomt_test
