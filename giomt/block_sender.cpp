#include "giomt/block_sender.h"

#include "giomt/block_codes.h"
#include "giomt/checksum.h"
#include "giomt/send_list.h"
#include "giomt/sent_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace giomt {

namespace {
// How long a sender waits for the receiver to start, as lrzsz does.
constexpr int StartWaitMs = 60000;
constexpr int EotWaitMs = 3000;
constexpr int EotTries = 4;
// The end-of-batch header: peers often leave as soon as they have answered
// it, and their answer may be lost; every file is confirmed by then.
constexpr int EndWaitMs = 3000;
constexpr int EndTries = 3;
constexpr size_t MaxHeaderName = 900;
constexpr int TurnaroundMs = 50;
// A block is sent again this soon when no answer came: receivers that flush
// their input after each answer may have thrown it away.
constexpr int AckWaitMs = 3000;
}  // namespace

BlockSender::BlockSender(Session& session) : s_(session), block_(3 + 1024 + 2) {}

void BlockSender::Turnaround() {
    // Receivers such as lrzsz flush their input right after sending the start
    // character: an answer that comes back faster than that is lost. Repeated
    // start characters are dropped so they are not taken for a NAK.
    std::this_thread::sleep_for(std::chrono::milliseconds(TurnaroundMs));
    while (s_.line.Pending()) s_.line.Consume(s_.line.Available());
}

int BlockSender::EndedBy(int c) {
    switch (c) {
        case CAN:
            if (!s_.ConfirmCancel()) return 0;
            return s_.RemoteAbort();
        case Line::Closed:
            return s_.RemoteAbort();
        case Session::Aborted:
            return s_.UserAbort();
        default:
            return 0;
    }
}

int BlockSender::WaitStart(bool allowG) {
    for (;;) {
        int c = s_.Wait(StartWaitMs);
        switch (c) {
            case NAK:
                check_ = Check::Sum;
                Turnaround();
                return 0;
            case WantCrc:
                check_ = Check::Crc;
                Turnaround();
                return 0;
            case WantG:
                if (!allowG) break;
                check_ = Check::Streaming;
                Turnaround();
                return 0;
            case Line::Timeout:
                s_.Error(XferStatusTimeout);
                return s_.GiveUp();
            default:
                if (int end = EndedBy(c)) return end;
                break;
        }
    }
}

size_t BlockSender::BuildFrame(uint8_t number, const uint8_t* data, size_t length, size_t blockSize) {
    uint8_t* frame = block_.data();
    frame[0] = blockSize == 1024 ? STX : SOH;
    frame[1] = number;
    frame[2] = static_cast<uint8_t>(~number);
    if (length) std::memcpy(frame + 3, data, length);
    // Block 0 (a header) is padded with zeros, data blocks with CP/M end-of-file.
    std::memset(frame + 3 + length, number == 0 ? 0 : CPMEOF, blockSize - length);
    size_t size = 3 + blockSize;
    if (check_ == Check::Sum) {
        frame[size++] = SumOf(frame + 3, blockSize);
    } else {
        uint16_t crc = Crc16Of(frame + 3, blockSize);
        frame[size++] = static_cast<uint8_t>(crc >> 8);
        frame[size++] = static_cast<uint8_t>(crc);
    }
    return size;
}

int BlockSender::SendBlock(uint8_t number, const uint8_t* data, size_t length, size_t blockSize,
                           bool waitAck) {
    if (s_.AbortRequested()) {
        return s_.UserAbort();
    }
    size_t size = BuildFrame(number, data, length, blockSize);
    const uint8_t* frame = block_.data();
    for (;;) {
        s_.line.Put(frame, size);
        if (!s_.line.Flush()) {
            return s_.RemoteAbort();
        }
        if (!waitAck) {
            // A streaming receiver can only stop us with a cancel.
            while (s_.line.Pending()) {
                if (s_.line.Get(0) == CAN && s_.ConfirmCancel()) {
                    return s_.RemoteAbort();
                }
            }
            return 0;
        }
        bool resend = false;
        while (!resend) {
            int c = s_.Wait(AckWaitMs + 2 * s_.line.MsFor(blockSize + 5));
            switch (c) {
                case ACK:
                    s_.ClearErrors();
                    return 0;
                case NAK:
                case WantCrc:
                    s_.Error(XferStatusRetryBlock);
                    resend = true;
                    break;
                case Line::Timeout:
                    s_.Error(XferStatusTimeout);
                    resend = true;
                    break;
                default:
                    if (int end = EndedBy(c)) return end;
                    break;  // noise between blocks
            }
        }
        if (s_.TooManyErrors()) return s_.GiveUp();
    }
}

int BlockSender::SendData(SentFile& file, bool allow1K) {
    uint8_t data[1024];
    uint64_t offset = 0;
    uint8_t number = 1;
    while (offset < file.Size()) {
        uint64_t left = file.Size() - offset;
        size_t blockSize = allow1K && check_ != Check::Sum && left > 128 ? 1024 : 128;
        ssize_t got = file.Read(offset, data, std::min<uint64_t>(blockSize, left));
        if (got < 0) {
            s_.Error(XferStatusReadError);
            s_.line.SendCancel();
            return XferStatusReadError;
        }
        if (got == 0) break;  // the file shrank while it was sent
        int r = SendBlock(number, data, static_cast<size_t>(got), blockSize, check_ != Check::Streaming);
        if (r) return r;
        offset += static_cast<uint64_t>(got);
        ++number;
        s_.Progress(XferStatusSentBytes, static_cast<uint32_t>(got));
    }
    return SendEot();
}

int BlockSender::SendEot() {
    for (int tries = 0; tries < EotTries; ++tries) {
        s_.line.Put(EOT);
        s_.line.Flush();
        bool resend = false;
        while (!resend) {
            int c = s_.Wait(EotWaitMs);
            switch (c) {
                case ACK:
                    return 0;
                case NAK:
                    resend = true;
                    break;
                case Line::Timeout:
                    s_.Error(XferStatusTimeout);
                    resend = true;
                    break;
                case Line::Closed:
                    // Every block was acknowledged; only a streaming receiver
                    // confirms nothing but the end.
                    if (check_ != Check::Streaming) return 0;
                    return EndedBy(c);
                default:
                    if (int end = EndedBy(c)) return end;
                    break;
            }
        }
    }
    if (check_ != Check::Streaming) return 0;  // every block was acknowledged; only the end stays unconfirmed
    return s_.GiveUp();
}

int BlockSender::SendXmodem(const char* path) {
    SentFile file;
    if (file.Open(path)) {
        s_.Error(XferStatusCantOpen);
        s_.line.SendCancel();
        return XferStatusCantOpen;
    }
    s_.Ask(XferStatusXSendFile, const_cast<char*>(path));
    int r = WaitStart(false);
    if (r) return r;
    return SendData(file, (s_.options & XferOption1K) != 0);
}

int BlockSender::SendYmodem(XferFileNode* list) {
    int result = 0;
    bool allowG = (s_.options & XferOptionG) != 0;
    for (XferFileNode* node = list; node; node = NextNode(node)) {
        if (!ToSend(node)) continue;
        SentFile file;
        if (int r = OpenToSend(s_, *node, file)) {
            result = r;
            continue;
        }

        Remaining left = RemainingFrom(node);
        FileHeader header = file.Header(node->remote_name);
        if (header.name.size() > MaxHeaderName) header.name.resize(MaxHeaderName);
        std::vector<uint8_t> block = header.Encode(left.files, left.bytes);

        int r = WaitStart(allowG);
        if (!r)
            r = SendBlock(0, block.data(), block.size(), block.size() > 128 ? 1024 : 128,
                          check_ != Check::Streaming);
        if (!r) r = WaitStart(allowG);
        if (!r) r = SendData(file, true);
        if (r) return r;
    }
    int r = WaitStart(allowG);
    if (r) return r;
    size_t size = BuildFrame(0, nullptr, 0, 128);
    for (int tries = 0; tries < EndTries; ++tries) {
        s_.line.Put(block_.data(), size);
        s_.line.Flush();
        int c = s_.Wait(EndWaitMs);
        if (c != NAK && c != WantCrc) break;
    }
    return result;
}

}  // namespace giomt
