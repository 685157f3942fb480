// How long the Zmodem sender's subpackets are. On a clean line the longest
// the protocol and the receiver allow, so the stream goes on as it is. Each
// reposition (ZRPOS) halves the length, down to a floor: a damaged
// subpacket costs its own length and all that followed it, and a longer one
// is damaged more often. After a run of subpackets that drew no ZRPOS the
// length doubles again; each reposition makes the run needed for that
// longer, so a line that stays noisy keeps its shorter subpackets.
#pragma once

#include <cstddef>

namespace giomt {

class SubpacketLength {
public:
    explicit SubpacketLength(size_t longest) : longest_(longest), now_(longest) {}

    size_t Now() const { return now_; }
    size_t Longest() const { return longest_; }
    // The receiver takes no more than this (its buffer).
    void Limit(size_t longest);
    // The receiver asked for data again: something was damaged.
    void Repositioned();
    // One more subpacket went out.
    void Sent();

private:
    static constexpr size_t Shortest = 128;
    static constexpr unsigned FirstRun = 8;
    static constexpr unsigned LongestRun = 64;

    size_t longest_;
    size_t now_;
    unsigned run_ = 0;  // subpackets sent since the last reposition or growth
    unsigned needed_ = FirstRun;
};

}  // namespace giomt
