// The sending side of Xmodem (one file, checksum or CRC, 128 or 1K blocks)
// and Ymodem (a batch behind block-0 headers; Ymodem-G streams without
// waiting for acknowledgements). The receiver picks the check and the mode
// with its start character.
#pragma once

#include "giomt/giomt.h"
#include "giomt/session.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace giomt {

class SentFile;

class BlockSender {
public:
    explicit BlockSender(Session& session);

    // Each returns 0 or the status code that ended the transfer.
    int SendXmodem(const char* path);
    int SendYmodem(XferFileNode* list);

private:
    enum class Check { Sum, Crc, Streaming };

    Session& s_;
    Check check_ = Check::Crc;
    std::vector<uint8_t> block_;

    // For what a wait on the receiver returned: the status that ends the
    // transfer (a confirmed cancel, a closed line, the user's abort), already
    // reported; 0 for anything else.
    int EndedBy(int c);
    int WaitStart(bool allowG);
    void Turnaround();
    int SendBlock(uint8_t number, const uint8_t* data, size_t length, size_t blockSize, bool waitAck);
    int SendData(SentFile& file, bool allow1K);
    int SendEot();
    size_t BuildFrame(uint8_t number, const uint8_t* data, size_t length, size_t blockSize);
};

}  // namespace giomt
