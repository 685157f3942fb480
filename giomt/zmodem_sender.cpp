#include "giomt/zmodem_sender.h"

#include "giomt/checksum.h"
#include "giomt/send_list.h"
#include "giomt/sent_file.h"

#include <algorithm>

namespace giomt {

namespace {
constexpr size_t PacketSize = 1024;
constexpr size_t ZedZapPacketSize = 8192;
constexpr size_t MinPacket = 64;
constexpr uint32_t MinWindow = 8 * 1024;
constexpr uint32_t MaxWindow = 16 << 20;
// Subpackets are collected for a write up to what the line carries in this
// time, at most MaxWriteChunk.
constexpr int WriteChunkMs = 20;
constexpr size_t MaxWriteChunk = 128 * 1024;
// Before a write, the system may still hold this much of the line's time (at
// least two subpackets); the wait for it to drain looks in this often, and
// gives up after WaitForRoomMs on a line that does not move.
constexpr int HeldMs = 50;
constexpr int RoomCheckMs = 5;
constexpr int WaitForRoomMs = 1000;
// An acknowledgement is due once the line has carried the half window
// since the last ZCRCQ; this much later the receiver is asked.
constexpr int AskMarginMs = 500;
// The bytes sent again with the question.
constexpr uint32_t AskLength = 128;
constexpr int FinTries = 4;
constexpr int FinWaitMs = 3000;
constexpr int StaleInitMs = 1000;
}  // namespace

ZSender::ZSender(Session& session)
    : s_(session),
      link_(session),
      packet_((session.options & XferOptionZedZap) ? ZedZapPacketSize : PacketSize) {
    data_.resize(ZedZapPacketSize);
}

uint32_t ZSender::LineBytesPerSecond() const {
    uint32_t measured = meter_.BytesPerSecond();
    return measured ? measured : s_.line.BytesPerSecond();
}

size_t ZSender::WriteChunk() const {
    size_t chunk = static_cast<size_t>(static_cast<uint64_t>(LineBytesPerSecond()) * WriteChunkMs / 1000);
    return std::clamp(chunk, packet_.Now(), MaxWriteChunk);
}

uint32_t ZSender::TwoSecondsOfLine() const {
    uint64_t twoSeconds = 2 * static_cast<uint64_t>(LineBytesPerSecond());
    uint64_t least = std::max<uint64_t>(MinWindow, 4 * packet_.Now());
    return static_cast<uint32_t>(std::clamp<uint64_t>(twoSeconds, least, MaxWindow));
}

int ZSender::AskWaitMs() const {
    uint64_t halfWindowMs = uint64_t{500} * TwoSecondsOfLine() / LineBytesPerSecond();
    return AskMarginMs + static_cast<int>(halfWindowMs);
}

int ZSender::AnswerWaitMs() const {
    uint64_t windowMs = uint64_t{1000} * TwoSecondsOfLine() / LineBytesPerSecond();
    return s_.AnswerMs(0) + 2 * static_cast<int>(windowMs);
}

void ZSender::WaitForRoom() {
    // Until the line has been measured its nominal speed may be far off.
    if (!meter_.BytesPerSecond()) return;
    uint64_t held = static_cast<uint64_t>(meter_.BytesPerSecond()) * HeldMs / 1000;
    long allowed = static_cast<long>(std::max<uint64_t>(held, 2 * packet_.Now()));
    int64_t giveUpAt = NowMs() + WaitForRoomMs;
    while (!s_.line.IsClosed() && NowMs() < giveUpAt) {
        long unsent = s_.line.Unsent();
        if (unsent < 0 || unsent <= allowed) return;
        if (s_.line.Fill(RoomCheckMs)) return;
    }
}

// A header's type; a recoverable read result (negative, counted as an
// error); or, below -10, the negated status that ends the transfer.
int ZSender::ReadAnswer(ZHeader& header, int timeoutMs) {
    return Counted(link_.ReadHeader(header, timeoutMs));
}

int ZSender::Counted(int type) {
    if (type >= 0) return type;
    int end = link_.Recover(type);
    return end ? -end : type;
}

// Once the line has damaged data, a late answer may be a ZRPOS that was
// damaged too: the receiver then waits for a header and answers nothing
// else, until its own time-out. It is asked at once instead.
int ZSender::AwaitAnswer(ZHeader& header, SentFile& file, Stream& stream) {
    if (stream.window) {
        int type = link_.ReadHeader(header, AskWaitMs());
        if (type != ZLink::Timeout) return Counted(type);
        AskWhereItStands(file, stream);
    }
    return ReadAnswer(header, AnswerWaitMs());
}

// The frame ends with ZCRCW, then the last bytes before our position go
// again in a frame of their own. A receiver in step acknowledges the end
// and answers the repeat with a ZRPOS for our position; one that waits for
// data again answers it with the ZRPOS that was lost. (A ZDATA header ahead
// of the receiver would be kept by rz for later, and an empty subpacket
// kept so makes it loop for ever.)
void ZSender::AskWhereItStands(SentFile& file, Stream& stream) {
    if (stream.frameOpen) link_.SendData(nullptr, 0, z::CRCW);
    uint32_t length = std::min<uint32_t>(stream.tx, AskLength);
    if (length && file.Read(stream.tx - length, data_.data(), length) == static_cast<ssize_t>(length)) {
        link_.SendBinary(ZHeader::At(z::DATA, stream.tx - length));
        link_.SendData(data_.data(), length, z::CRCW);
    }
    link_.Flush();
    stream.frameOpen = false;
    stream.needHeader = true;
}

int ZSender::Initiate() {
    static const uint8_t wakeUp[] = {'r', 'z', '\r'};
    s_.line.Put(wakeUp, sizeof wakeUp);
    for (;;) {
        link_.SendHex(ZHeader::At(z::RQINIT, 0));
        ZHeader h;
        bool resend = false;
        while (!resend) {
            int type = ReadAnswer(h, s_.AnswerMs(0));
            if (type < -10) return -type;
            switch (type) {
                case z::RINIT:
                    receiverBuffer_ = h.b[0] | (h.b[1] << 8);
                    // A receiver with a small buffer gets subpackets that fit in it.
                    if (receiverBuffer_) packet_.Limit(std::max<size_t>(receiverBuffer_, MinPacket));
                    link_.crc32 = (h.F0() & z::CANFC32) != 0;
                    link_.SetEscapeAll((h.F0() & z::ESCCTL) != 0);
                    s_.ClearErrors();
                    return 0;
                case z::CHALLENGE:
                    link_.SendHex(ZHeader::At(z::ACK, h.Position()));  // its number back
                    break;
                case z::ABORT:
                case z::FIN:
                case z::CAN:
                    return s_.RemoteAbort();
                case z::RQINIT:
                    break;  // our own request echoed by a terminal
                default:
                    resend = type < 0 || type == z::NAK;
                    break;
            }
        }
    }
}

void ZSender::SendCrc(SentFile& file, uint32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t end = length ? std::min<uint64_t>(length, file.Size()) : file.Size();
    for (uint64_t at = 0; at < end;) {
        ssize_t got =
            file.Read(at, data_.data(), static_cast<size_t>(std::min<uint64_t>(data_.size(), end - at)));
        if (got <= 0) break;
        crc = Crc32Of(data_.data(), static_cast<size_t>(got), crc);
        at += static_cast<uint64_t>(got);
    }
    link_.SendHex(ZHeader::At(z::CRC, ~crc));
}

int ZSender::SendFile(XferFileNode* node, SentFile& file) {
    Remaining left = RemainingFrom(node);
    std::vector<uint8_t> info = file.Header(node->remote_name).Encode(left.files, left.bytes);
    if (info.size() > packet_.Longest()) info.resize(packet_.Longest());
    for (;;) {
        link_.SendBinary(ZHeader::Flags(z::FILE, z::CBIN));
        link_.SendData(info.data(), info.size(), z::CRCW);
        link_.Flush();
        // A ZRINIT this soon answers an earlier request of ours, not this
        // header: sending the header again would make the receiver start over.
        int64_t staleUntil = NowMs() + StaleInitMs + s_.line.MsFor(info.size());
        ZHeader h;
        bool resend = false;
        while (!resend) {
            int type = ReadAnswer(h, s_.AnswerMs(info.size()));
            if (type < -10) return -type;
            switch (type) {
                case z::RPOS: {
                    s_.ClearErrors();
                    uint32_t offset = h.Position();
                    if (offset) {
                        s_.Ask(XferStatusResumed, &offset);
                    }
                    s_.line.KeepTransferMode();
                    return SendData(file, offset);
                }
                case z::SKIP:
                    return Skipped;
                case z::CRC:
                    SendCrc(file, h.Position());
                    break;
                case z::ABORT:
                case z::FIN:
                case z::CAN:
                case z::FERR:
                    return s_.RemoteAbort();
                case z::RINIT:
                    resend = NowMs() >= staleUntil;
                    break;
                case z::NAK:
                    resend = true;
                    break;
                default:
                    resend = type < 0;
                    break;
            }
        }
    }
}

int ZSender::Apply(int type, const ZHeader& h, Stream& stream) {
    switch (type) {
        case z::RPOS:
            // Errors count towards giving up only while no data gets through.
            if (h.Position() > stream.acked) s_.ClearErrors();
            s_.Error(XferStatusRetryPacket);
            if (s_.TooManyErrors()) return s_.GiveUp();
            stream.tx = stream.acked = stream.lastMark = h.Position();
            packet_.Repositioned();
            stream.window = TwoSecondsOfLine();
            stream.needHeader = true;
            stream.frameOpen = false;
            return 0;
        case z::ACK:
            if (h.Position() > stream.acked && h.Position() <= stream.tx) {
                stream.acked = h.Position();
                s_.ClearErrors();
            }
            return 0;
        case z::SKIP:
            return Skipped;
        case z::ABORT:
        case z::FIN:
        case z::CAN:
        case z::FERR:
            return s_.RemoteAbort();
        default:
            return 0;
    }
}

int ZSender::SendData(SentFile& file, uint32_t start) {
    Stream stream;
    stream.tx = stream.acked = stream.lastMark = start;
    meter_.Restart(s_.line.Written());
    ZHeader h;
    // The back channel is read after each write, not for every subpacket.
    bool checkBack = true;
    for (;;) {
        if (s_.AbortRequested()) {
            return s_.UserAbort();
        }
        // Little in flight: a ZRPOS then throws little away.
        if (checkBack) WaitForRoom();
        // Answers that came in while we sent: a header starts with ZPAD or
        // ZDLE; anything else on the back channel is noise.
        while (s_.line.Available() || (checkBack && s_.line.Pending())) {
            uint8_t c = s_.line.Data()[0];
            if (c != z::PAD && c != z::DLE) {
                s_.line.Consume(1);
                continue;
            }
            int type = ReadAnswer(h, s_.AnswerMs(0));
            if (type < -10) return -type;
            int r = type >= 0 ? Apply(type, h, stream) : 0;
            if (r) return r;
        }
        // Too far ahead of the receiver: wait, and when its answers are
        // lost, ask it where it stands.
        bool waited = false;
        while ((stream.window && stream.tx - stream.acked >= stream.window) ||
               (receiverBuffer_ && !stream.needHeader && !stream.frameOpen)) {
            waited = true;
            link_.Flush();
            int type = AwaitAnswer(h, file, stream);
            if (type < -10) return -type;
            if (type >= 0) {
                int r = Apply(type, h, stream);
                if (r) return r;
                if (receiverBuffer_ && stream.acked == stream.tx) stream.needHeader = true;
                continue;
            }
            AskWhereItStands(file, stream);
        }
        // Time spent waiting for an answer says nothing of the line's speed.
        if (waited) meter_.Restart(s_.line.Written());
        if (stream.needHeader) {
            link_.SendBinary(ZHeader::At(z::DATA, stream.tx));
            stream.needHeader = false;
            stream.frameOpen = true;
        }
        const size_t length = packet_.Now();
        ssize_t got = file.Read(stream.tx, data_.data(), length);
        if (got < 0) {
            s_.Error(XferStatusReadError);
            s_.line.SendCancel();
            return XferStatusReadError;
        }
        size_t n = static_cast<size_t>(got);
        bool atEnd = n < length || stream.tx + n >= file.Size();
        uint8_t end = z::CRCG;
        if (atEnd)
            end = z::CRCE;
        else if (receiverBuffer_ && stream.tx + n - stream.acked >= receiverBuffer_)
            end = z::CRCW;
        else if (stream.window && stream.tx + n - stream.lastMark >= stream.window / 2)
            end = z::CRCQ;
        link_.SendData(data_.data(), n, end);
        packet_.Sent();
        stream.tx += static_cast<uint32_t>(n);
        if (end == z::CRCQ) stream.lastMark = stream.tx;
        if (end == z::CRCW || end == z::CRCE) stream.frameOpen = false;
        s_.Progress(XferStatusSentPosition, stream.tx);
        checkBack = end == z::CRCE || end == z::CRCW || s_.line.Queued() >= WriteChunk();
        if (checkBack) {
            if (!link_.Flush()) return s_.RemoteAbort();
            meter_.Update(s_.line.Written());
        }
        if (!atEnd) continue;

        // The end of the file: ZEOF until the receiver says it has it all.
        for (bool again = true; again;) {
            link_.SendBinary(ZHeader::At(z::EOF_, stream.tx));
            link_.Flush();
            for (;;) {
                int type = AwaitAnswer(h, file, stream);
                if (type < -10) return -type;
                if (type < 0) break;  // send ZEOF again
                if (type == z::RINIT) {
                    uint32_t done = stream.tx;
                    s_.Ask(XferStatusSentPosition, &done);
                    s_.ClearErrors();
                    return 0;
                }
                int r = Apply(type, h, stream);
                if (r) return r;
                if (type == z::RPOS) {
                    again = false;
                    break;
                }
            }
        }
    }
}

void ZSender::Close() {
    for (int tries = 0; tries < FinTries; ++tries) {
        link_.SendHex(ZHeader::At(z::FIN, 0));
        ZHeader h;
        int type = link_.ReadHeader(h, FinWaitMs);
        // Every file was confirmed already: a receiver that leaves without
        // answering has lost nothing.
        if (type == ZLink::Closed || type == ZLink::Cancelled || type == ZLink::Aborted) return;
        if (type == z::FIN) {
            static const uint8_t over[] = {'O', 'O'};
            s_.line.Put(over, sizeof over);
            s_.line.Flush();
            return;
        }
    }
}

bool ZSender::Send(XferFileNode* list) {
    if (Initiate()) return false;
    bool allSent = true;
    for (XferFileNode* node = list; node; node = NextNode(node)) {
        if (!ToSend(node)) continue;
        SentFile file;
        // Zmodem's 32-bit positions reach no further.
        if (OpenToSend(s_, *node, file, 0xFFFFFFFFu)) {
            allSent = false;
            continue;
        }
        int r = SendFile(node, file);
        if (r != 0 && r != Skipped) return false;
    }
    Close();
    return allSent;
}

}  // namespace giomt
