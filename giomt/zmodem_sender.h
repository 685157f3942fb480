// The sending side of Zmodem and ZedZap: file headers, data streamed without
// waiting for answers (unless the receiver names a buffer size), repositioning
// on the receiver's ZRPOS with shorter subpackets (SubpacketLength), and the
// ZFIN/"OO" close. Writes are collected only
// as long as the line takes a moment to carry them, so that little is in
// flight when a ZRPOS comes; once one has come, the sender stays at most about
// two seconds of the line ahead of what the receiver confirmed (ZCRCQ marks
// answered by ZACK), so a lost ZRPOS stops the stream instead of feeding a
// receiver that waits for a header.
#pragma once

#include "giomt/giomt.h"
#include "giomt/session.h"
#include "giomt/subpacket_length.h"
#include "giomt/throughput_meter.h"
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
        uint32_t window = 0;     // how far to run ahead of acked; 0: no limit
        bool needHeader = true;  // a ZDATA header must open the next subpacket
        bool frameOpen = false;  // a frame is open (not ended by ZCRCE/ZCRCW)
    };

    Session& s_;
    ZLink link_;
    uint32_t receiverBuffer_ = 0;
    SubpacketLength packet_;
    ThroughputMeter meter_;
    std::vector<uint8_t> data_;

    // What the line carries: measured once data flows, else its nominal speed.
    uint32_t LineBytesPerSecond() const;
    // How much is collected before a write.
    size_t WriteChunk() const;
    // The window after a reposition, also the measure of data in flight.
    uint32_t TwoSecondsOfLine() const;
    // How long an answer may take while a window of data is in flight, at
    // the speed the line shows.
    int AnswerWaitMs() const;
    // How long a receiver's acknowledgement may be late on a line that has
    // damaged data before the receiver is asked where it stands.
    int AskWaitMs() const;
    // Waits while the system holds more of our writes than the line carries
    // in a moment, or until an answer comes in.
    void WaitForRoom();

    int Initiate();
    int SendFile(XferFileNode* node, SentFile& file);
    int SendData(SentFile& file, uint32_t start);
    // Applies a header read while data flows: 0 (go on), Skipped or a status.
    int Apply(int type, const ZHeader& header, Stream& stream);
    int ReadAnswer(ZHeader& header, int timeoutMs);
    // A read's result as ReadAnswer gives it, errors counted.
    int Counted(int type);
    // An answer while data is in flight, as ReadAnswer gives it.
    int AwaitAnswer(ZHeader& header, SentFile& file, Stream& stream);
    void AskWhereItStands(SentFile& file, Stream& stream);
    void SendCrc(SentFile& file, uint32_t length);
    void Close();
};

}  // namespace giomt
