// The sending side of Zmodem and ZedZap: file headers, streamed data with
// repositioning on the receiver's ZRPOS, a window of unacknowledged data
// kept small (ZCRCQ marks answered by ZACK) so that a reposition wastes
// little, and the ZFIN/"OO" close.
#pragma once

#include "giomt/giomt.h"
#include "giomt/session.h"
#include "giomt/zmodem_link.h"

#include <cstdint>
#include <vector>

namespace giomt {

class SentFile;

class ZSender {
public:
    explicit ZSender(Session& session);

    // True when every file to send was sent (or skipped by the receiver).
    bool Send(XferFileNode* list);

private:
    static constexpr int Skipped = 1;

    struct Stream {
        uint32_t tx = 0;         // next byte to send
        uint32_t acked = 0;      // the receiver has confirmed up to here
        uint32_t lastMark = 0;   // where the last ZCRCQ was sent
        bool needHeader = true;  // a ZDATA header must open the next subpacket
        bool frameOpen = false;  // a frame is open (not ended by ZCRCE/ZCRCW)
    };

    Session& s_;
    ZLink link_;
    uint32_t receiverBuffer_ = 0;
    size_t packet_;
    uint32_t window_;
    std::vector<uint8_t> data_;

    int Initiate();
    int SendFile(XferFileNode* node, SentFile& file);
    int SendData(SentFile& file, uint32_t start);
    // Applies a header read while data flows: 0 (go on), Skipped or a status.
    int Apply(int type, const ZHeader& header, Stream& stream);
    int ReadAnswer(ZHeader& header, int timeoutMs);
    void SendCrc(SentFile& file, uint32_t length);
    void Close();
};

}  // namespace giomt
