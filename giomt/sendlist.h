// Walking a send list while the caller may append to it: the caller links a
// node only once it is complete, so the link is read with acquire ordering.
#pragma once

#include "giomt/giomt.h"

#include <cstdint>

namespace giomt {

inline XferFileNode* NextNode(const XferFileNode* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

// Files and bytes still to send from node on (node included), for the
// headers that announce them.
struct Remaining {
    uint32_t files = 0;
    uint64_t bytes = 0;
};
Remaining RemainingFrom(const XferFileNode* node);

}  // namespace giomt
