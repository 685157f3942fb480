// A pseudo-terminal pair with both ends raw and close-on-exec.
#pragma once

namespace testsupport {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // -1 when the pair could not be opened.
    int master() const { return master_; }
    int slave() const { return slave_; }
    // The parent drops its slave once the peer has it, so that the master
    // sees the line close when the peer ends.
    void CloseSlave();
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace testsupport
