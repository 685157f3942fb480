// The receiving side of Xmodem (into one named file; CRC asked first, the
// checksum after three silent tries) and Ymodem (a batch of files named by
// their senders; Ymodem-G asks for streaming and must cancel on any error).
#pragma once

#include "giomt/session.h"

#include <cstddef>
#include <cstdint>

namespace giomt {

class ReceivedFile;

class BlockReceiver {
public:
    explicit BlockReceiver(Session& session);

    // Each returns 0 or the status code that ended the transfer.
    int ReceiveXmodem(const char* path);
    int ReceiveYmodem(const char* directory);

private:
    enum class Got { Block, End, Bad, Timeout, Closed, Fatal };

    Session& s_;
    bool crc_ = true;
    bool streaming_ = false;
    uint8_t data_[1024];
    size_t size_ = 0;
    uint8_t number_ = 0;
    int badCode_ = 0;    // the error of a Bad block
    int fatalCode_ = 0;  // the status that ends the transfer after Fatal

    Got ReadBlock(int firstByteMs);
    bool ReadExact(uint8_t* into, size_t length, int timeoutMs);
    void Answer(uint8_t byte);
    // Receives blocks 1.. into file until the end of file; size limits what
    // is written when the sender told it (Ymodem).
    // startByte (Ymodem) asks again for a header's data; 0 for Xmodem.
    int ReceiveData(ReceivedFile& file, bool sizeKnown, uint64_t size, uint8_t startByte);
    int Recover(int code, uint8_t retryByte);
};

}  // namespace giomt
