/*
 * Changes the calling thread's nice value on construction and puts the saved one back on
 * destruction, so both must happen on the same thread.
 */
#include "giomt/priority_scope.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace giomt {

namespace {
id_t ThreadId() { return static_cast<id_t>(syscall(SYS_gettid)); }
}  // namespace

PriorityScope::PriorityScope(uint32_t priorityClass, int32_t delta) {
    if (priorityClass < 1 || priorityClass > 4 || priorityClass == 2) return;
    // getpriority may rightly return -1, so only errno tells a failure.
    errno = 0;
    saved_ = getpriority(PRIO_PROCESS, ThreadId());
    if (errno) return;
    // Scales 0..31 to 0..9: a delta of 15 gives 4, hence 15 for class 1, -15 for class 3 and -5
    // for class 4.
    int step = std::clamp(delta, 0, 31) * 9 / 31;
    int wanted = priorityClass == 1 ? 19 - step : priorityClass == 3 ? -11 - step : -1 - step;
    changed_ = setpriority(PRIO_PROCESS, ThreadId(), wanted) == 0;
}

PriorityScope::~PriorityScope() {
    if (changed_) setpriority(PRIO_PROCESS, ThreadId(), saved_);
}

}  // namespace giomt
