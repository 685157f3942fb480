/*
 * Adapts the subpacket length to repositions and undisturbed runs.
 */
#include "giomt/subpacket_length.h"

#include <algorithm>

namespace giomt {

void SubpacketLength::Limit(size_t longest) {
    longest_ = std::min(longest_, longest);
    now_ = std::min(now_, longest_);
}

void SubpacketLength::Repositioned() {
    // The floor yields to the receiver's limit: with longest_ at 64, the result is 64, not 128.
    now_ = std::max(std::min(Shortest, longest_), now_ / 2);
    run_ = 0;
    needed_ = std::min(LongestRun, needed_ * 2);
}

void SubpacketLength::Sent() {
    if (now_ >= longest_ || ++run_ < needed_) return;
    now_ = std::min(longest_, now_ * 2);
    run_ = 0;
}

}  // namespace giomt
