#include "giomt/zmodem_receiver.h"

#include "giomt/checksum.h"
#include "giomt/received_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace giomt {

namespace {
// ZedZap's 8K subpackets are the longest accepted, whatever was asked for.
constexpr size_t MaxSubpacket = 8192;
constexpr int DataWaitMs = 10000;
constexpr int DataHeaderWaitMs = 3000;
// After our ZFIN the sender says "OO"; it may also never arrive.
constexpr int OverWaitMs = 2000;
constexpr int MaxFinsAgain = 3;
// The sender reads its file for the check of the part we keep.
constexpr int CheckWaitMs = 30000;
// The furthest a Zmodem position reaches.
constexpr uint64_t MaxPosition = 0xFFFFFFFFu;

// The check (CRC-32) of a file's first `length` bytes, as the sender makes
// it; false when they cannot all be read.
bool CheckOfStart(const std::string& path, uint32_t length, uint32_t& check) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<uint8_t> chunk(1 << 16);
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t left = length;
    while (left > 0) {
        ssize_t got = read(fd, chunk.data(), static_cast<size_t>(std::min<uint64_t>(chunk.size(), left)));
        if (got <= 0) break;
        crc = Crc32Of(chunk.data(), static_cast<size_t>(got), crc);
        left -= static_cast<uint64_t>(got);
    }
    close(fd);
    check = ~crc;
    return left == 0;
}

// What may trail a hex header: CR, LF (either with the parity bit) and XON.
bool IsHeaderLineEnd(int c) {
    int low = c & 0x7F;
    return low == '\r' || low == '\n' || low == z::XON;
}
}  // namespace

ZReceiver::ZReceiver(Session& session, const char* directory)
    : s_(session), link_(session), directory_(directory), buffer_(MaxSubpacket) {}

void ZReceiver::SendInit() {
    ZHeader h = ZHeader::Flags(z::RINIT, z::CANFDX | z::CANOVIO | z::CANFC32);
    link_.SendHex(h);
}

void ZReceiver::SendPosition(uint32_t position) {
    link_.SendHex(ZHeader::At(z::RPOS, position));
    positionSentMs_ = NowMs();
}

int ZReceiver::ReadSubpacket(const ZHeader& header, size_t& length) {
    return link_.ReadData(buffer_.data(), buffer_.size(), length, header.crc32, DataWaitMs);
}

void ZReceiver::TakeOptions(const ZHeader& header) {
    if (header.F0() & z::TESCCTL) link_.SetEscapeAll(true);
    link_.SendHex(ZHeader::At(z::ACK, 1));
}

ZReceiver::Outcome ZReceiver::StopOverrun(uint32_t position, uint64_t limit) {
    s_.Ask(XferStatusReceivedPosition, &position);
    s_.Error(XferStatusBlockMismatch,
             "the sender went on past the " + std::to_string(limit) + " bytes it announced: stopped");
    link_.SendHex(ZHeader::At(z::FERR, position));
    s_.GiveUp();
    return Outcome::Fatal;
}

// After our ZFIN the sender says "OO" and is gone. The first byte that is
// not part of that ends the wait: it and whatever follows are the far end's
// next output, left on the line for the caller.
void ZReceiver::EndSession() {
    link_.SendHex(ZHeader::At(z::FIN, 0));
    int seen = 0;
    int finsAgain = 0;
    while (seen < 2) {
        int c = s_.Wait(OverWaitMs);
        if (c < 0) return;
        if (c == 'O') {
            ++seen;
        } else if (seen == 0 && IsHeaderLineEnd(c)) {
            // the rest of the sender's ZFIN
        } else if (seen == 0 && c == z::PAD && finsAgain < MaxFinsAgain) {
            // The sender did not hear our ZFIN and says its own again.
            s_.line.Unget();
            ZHeader h;
            if (link_.ReadHeader(h, OverWaitMs) != z::FIN) return;
            ++finsAgain;
            link_.SendHex(ZHeader::At(z::FIN, 0));
        } else {
            s_.line.Unget();
            return;
        }
    }
}

bool ZReceiver::Receive() {
    SendInit();
    for (;;) {
        ZHeader h;
        int type = link_.ReadHeader(h, s_.AnswerMs(0));
        if (type < 0) {
            if (link_.Recover(type)) return false;
            SendInit();
            continue;
        }
        switch (type) {
            case z::RQINIT:
            case z::EOF_:  // our ZRINIT after the last file was lost
            case z::DATA:  // data of a file we are not receiving
                SendInit();
                break;
            case z::SINIT:
            case z::FILE: {
                // Both are of no use without their subpacket: a damaged one is
                // asked for again.
                size_t length = 0;
                int end = ReadSubpacket(h, length);
                if (end < 0) {
                    if (link_.Recover(end)) return false;
                    link_.SendHex(ZHeader::At(z::NAK, 0));
                    break;
                }
                if (type == z::SINIT)
                    TakeOptions(h);
                else if (ReceiveFile(length) == Outcome::Fatal)
                    return false;
                break;
            }
            case z::FIN:
                EndSession();
                return allReceived_;
            case z::FREECNT: {
                struct statvfs fs {};
                uint64_t space = statvfs(directory_ && *directory_ ? directory_ : ".", &fs) == 0
                                     ? static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize
                                     : 0;
                link_.SendHex(
                    ZHeader::At(z::ACK, space > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(space)));
                break;
            }
            case z::CHALLENGE:
                link_.SendHex(ZHeader::At(z::ACK, h.Position()));  // its number back
                break;
            case z::COMMAND: {
                // Commands from the line are never run.
                size_t length = 0;
                ReadSubpacket(h, length);
                link_.SendHex(ZHeader::At(z::COMPL, 1));
                break;
            }
            case z::ABORT:
            case z::CAN:
                s_.RemoteAbort();
                return false;
            default:
                break;
        }
    }
}

ZReceiver::Outcome ZReceiver::ReceiveFile(size_t length) {
    FileHeader info = FileHeader::Decode(buffer_.data(), length);
    std::string path = ReceivedFile::JoinPath(directory_, ReceivedFile::SafeName(info.name));
    std::string size = std::to_string(info.sizeKnown ? info.size : 0);
    XferFileInfo question{path.data(), size.data()};
    bool exists = ReceivedFile::Exists(path);
    int answer = s_.AskReceive(&question, exists);
    if (info.sizeKnown && info.size > MaxPosition) {
        s_.Error(XferStatusCantChangeSize);  // Zmodem's 32-bit positions cannot reach its end
        allReceived_ = false;
        answer = XferAnswerSkip;
    }
    ReceivedFile::Mode mode;
    if (!ReceivedFile::ModeFor(answer, exists, true, mode)) {
        link_.SendHex(ZHeader::At(z::SKIP, 0));
        return Outcome::Done;
    }
    ReceivedFile file;
    int r = file.Open(path, mode, info);
    uint32_t offset = static_cast<uint32_t>(file.Position());
    if (!r && offset && !SenderHasTheSameStart(path, offset)) {
        // What the kit kept is not the start of this file after all: it
        // stays as it is, and this one is received afresh beside it.
        r = file.Open(path, ReceivedFile::Mode::New, info);
        offset = 0;
    }
    if (r) {
        s_.Error(r, file.OpenError());
        allReceived_ = false;
        file.Abandon();
        link_.SendHex(ZHeader::At(z::SKIP, 0));
        return Outcome::Done;
    }
    if (file.Path() != path) s_.Ask(XferStatusReceivedAs, const_cast<char*>(file.Path().c_str()));
    if (offset) s_.Ask(XferStatusResumed, &offset);
    s_.line.KeepTransferMode();
    SendPosition(offset);
    return ReceiveData(file, info);
}

bool ZReceiver::SenderHasTheSameStart(const std::string& path, uint32_t length) {
    uint32_t ours = 0;
    if (!CheckOfStart(path, length, ours)) return false;
    link_.SendHex(ZHeader::At(z::CRC, length));
    for (int tries = 0; tries < 3; ++tries) {
        ZHeader h;
        int type = link_.ReadHeader(h, CheckWaitMs);
        if (type == z::CRC) return h.Position() == ours;
        if (type == z::FILE) {
            // A sender that does not know the question offers its file again.
            size_t ignored = 0;
            ReadSubpacket(h, ignored);
            return false;
        }
        if (type < 0 && link_.Recover(type)) return false;
    }
    return false;
}

ZReceiver::Outcome ZReceiver::ReceiveData(ReceivedFile& file, const FileHeader& info) {
    uint32_t position = static_cast<uint32_t>(file.Position());
    const uint64_t limit = info.sizeKnown ? info.size : MaxPosition;
    // Within a file a silent sender is asked again soon: our ZRPOS may have been lost.
    const int headerWaitMs = DataHeaderWaitMs + 2 * s_.line.MsFor(MaxSubpacket);
    for (;;) {
        ZHeader h;
        int type = link_.ReadHeader(h, headerWaitMs);
        if (type < 0) {
            if (link_.Recover(type)) return Outcome::Fatal;
            SendPosition(position);
            continue;
        }
        switch (type) {
            case z::DATA:
                if (h.Position() != position) {
                    s_.Error(XferStatusRetryPacket);
                    SendPosition(position);
                    break;
                }
                for (bool inFrame = true; inFrame;) {
                    if (s_.AbortRequested()) {
                        s_.UserAbort();
                        return Outcome::Fatal;
                    }
                    size_t length = 0;
                    int end = ReadSubpacket(h, length);
                    if (end < 0) {
                        if (link_.Recover(end)) return Outcome::Fatal;
                        SendPosition(position);
                        break;
                    }
                    // Nothing beyond the size the sender announced is taken.
                    bool overrun = position + uint64_t{length} > limit;
                    if (overrun) length = static_cast<size_t>(limit - position);
                    int r = file.Write(buffer_.data(), length);
                    if (r) {
                        // A full disk: the sender must stop too.
                        s_.WriteFailed(r, file.Stored());
                        s_.line.SendCancel();
                        return Outcome::Fatal;
                    }
                    position += static_cast<uint32_t>(length);
                    if (overrun) return StopOverrun(position, limit);
                    s_.ClearErrors();
                    s_.Progress(XferStatusReceivedPosition, position);
                    if (end == z::CRCQ || end == z::CRCW) {
                        link_.SendHex(ZHeader::At(z::ACK, position));
                    }
                    inFrame = end == z::CRCG || end == z::CRCQ;
                }
                break;
            case z::EOF_: {
                if (h.Position() != position) {
                    SendPosition(position);  // data went missing before the end
                    break;
                }
                if (info.sizeKnown && position != info.size) {
                    // The sender ends short of the size it announced: what
                    // came stays, marked partial.
                    file.Abandon();
                    s_.Ask(XferStatusReceivedPosition, &position);
                    s_.Error(XferStatusBlockMismatch, "the sender ended the file at " +
                                                          std::to_string(position) + " of the " +
                                                          std::to_string(info.size) + " bytes it announced");
                    allReceived_ = false;
                    SendInit();
                    return Outcome::Done;
                }
                int r = file.Close(info.mtime, info.mode);
                if (r == XferStatusWriteError) {
                    s_.WriteFailed(r, file.Stored());
                    s_.line.SendCancel();
                    return Outcome::Fatal;
                }
                s_.Ask(XferStatusReceivedPosition, &position);
                if (r) s_.Error(r);
                SendInit();
                return Outcome::Done;
            }
            case z::FILE: {
                // The sender offers the file again. One that has waited
                // for our ZRPOS in vain gets it again; one that answers a
                // stale header of ours (the ACK of a ZSINIT it sent twice,
                // say) has our ZRPOS on its way: a second one would send it
                // back to the start once its data flows.
                size_t length = 0;
                ReadSubpacket(h, length);
                if (NowMs() - positionSentMs_ >= s_.AnswerMs(0) / 2) SendPosition(position);
                break;
            }
            case z::FIN:
            case z::ABORT:
            case z::CAN:
                s_.RemoteAbort();
                if (type == z::FIN) EndSession();
                return Outcome::Fatal;
            default:
                SendPosition(position);
                break;
        }
    }
}

}  // namespace giomt
