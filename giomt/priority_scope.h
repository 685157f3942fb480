// Runs the calling thread at a transfer's priority and restores the old one.
//
// Platform: the thread's nice value (setpriority on its TID). Class 1 (idle)
// lowers it into 10..19, class 2 (regular) keeps it; classes 3 and 4 ask for
// negative values, which an unprivileged process is refused (it then keeps
// its priority). The delta moves within the class.
#pragma once

#include <cstdint>

namespace giomt {

class PriorityScope {
public:
    PriorityScope(uint32_t priorityClass, int32_t delta);
    ~PriorityScope();
    PriorityScope(const PriorityScope&) = delete;
    PriorityScope& operator=(const PriorityScope&) = delete;

private:
    int saved_ = 0;
    bool changed_ = false;
};

}  // namespace giomt
