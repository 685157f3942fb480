// Walking a send list while the caller may append to it (the caller links a
// node only once it is complete, so the link is read with acquire ordering),
// and what every batch sender does with a listed file before sending it.
#pragma once

#include "giomt/giomt.h"

#include <cstdint>

namespace giomt {

class Session;
class SentFile;

inline XferFileNode* NextNode(const XferFileNode* node) {
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

// Files and bytes still to send from node on (node included), for the
// headers that announce them.
struct Remaining {
    uint32_t files = 0;
    uint64_t bytes = 0;
};
Remaining RemainingFrom(const XferFileNode* node);

// A node the caller marked for sending, with a file named.
inline bool ToSend(const XferFileNode* node) { return node->send && node->name; }

// Opens the node's file and tells the caller that it starts: 0, or the
// reported status of a file that cannot be sent (XferStatusCantOpen, or
// XferStatusReadError when it is longer than maxSize).
int OpenToSend(Session& session, const XferFileNode& node, SentFile& file, uint64_t maxSize = UINT64_MAX);

}  // namespace giomt
