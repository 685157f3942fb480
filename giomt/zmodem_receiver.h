// The receiving side of Zmodem and ZedZap: answers the sender's headers,
// asks for each file by ZRPOS (at its end when continuing a file the kit
// left partial, once the sender's check says the part kept is the start of
// its file), checks every subpacket and repositions the sender on any
// damage, stops a sender that goes past the size it announced (ZFERR, then
// the cancel sequence), and never takes a file as received before its ZEOF
// matched what arrived.
//
// The sender's attention string (ZSINIT) is read and never used: it would
// be bytes of the sender's choosing written to the line, which on a
// terminal session is the user's shell. Our ZRPOS needs no such help to be
// heard: our ZRINIT tells the sender that the line is full duplex, so it
// reads what we say while it sends.
#pragma once

#include "giomt/file_header.h"
#include "giomt/session.h"
#include "giomt/zmodem_link.h"

#include <cstdint>
#include <string>
#include <vector>

namespace giomt {

class ReceivedFile;

class ZReceiver {
public:
    ZReceiver(Session& session, const char* directory);

    // True when the session ended with every offered file received (or
    // skipped by the caller's answer).
    bool Receive();

private:
    enum class Outcome { Done, Fatal };

    Session& s_;
    ZLink link_;
    const char* directory_;
    std::vector<uint8_t> buffer_;
    bool allReceived_ = true;
    int64_t positionSentMs_ = 0;  // when the last ZRPOS went out

    void SendInit();
    void SendPosition(uint32_t position);
    // The subpacket after header into buffer_: its end with length set, or
    // a negative read result.
    int ReadSubpacket(const ZHeader& header, size_t& length);
    // A ZSINIT's flags; its subpacket (the attention string) is not kept.
    void TakeOptions(const ZHeader& header);
    // The file header is in buffer_.
    Outcome ReceiveFile(size_t length);
    // Asks the sender for the check of its file's first `length` bytes
    // (ZCRC): true when they are the bytes already at `path`, so the file
    // may be continued; false for another file or a sender that does not say.
    bool SenderHasTheSameStart(const std::string& path, uint32_t length);
    Outcome ReceiveData(ReceivedFile& file, const FileHeader& info);
    // The sender's data reached the size it announced (`limit`) and went on.
    Outcome StopOverrun(uint32_t position, uint64_t limit);
    void EndSession();
};

}  // namespace giomt
