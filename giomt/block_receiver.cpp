/*
 * Receives files by Xmodem or Ymodem: it sends a start character, reads blocks and acknowledges
 * each good one, except in streaming mode, where good data blocks go unanswered. ReceiveXmodem
 * takes one file under a path given by the caller, ReceiveYmodem loops over a batch with a header
 * block before each file, and both leave the data to ReceiveData. ReadBlock reduces the line input
 * to one outcome and leaves its details in members that a later call overwrites.
 */
#include "giomt/block_receiver.h"

#include "giomt/block_codes.h"
#include "giomt/checksum.h"
#include "giomt/file_header.h"
#include "giomt/received_file.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace giomt {

namespace {
// Start characters are repeated this often until the sender answers.
constexpr int StartRepeatMs = 3000;
// Xmodem asks for CRC blocks this many times before settling for checksums.
constexpr int CrcTries = 3;
// Bytes that cannot begin a block before the wait counts as garbage.
constexpr int NoiseLimit = 1100;
}  // namespace

BlockReceiver::BlockReceiver(Session& session) : s_(session) {}

void BlockReceiver::Answer(uint8_t byte) {
    s_.line.Put(byte);
    s_.line.Flush();
}

// The timeout applies to each wait for more input, not to the whole read, so a slow trickle can
// take longer. Bytes taken before a failure are gone from the line.
bool BlockReceiver::ReadExact(uint8_t* into, size_t length, int timeoutMs) {
    size_t done = 0;
    while (done < length) {
        if (!s_.line.Available() && !s_.line.Fill(timeoutMs)) return false;
        size_t n = std::min(length - done, s_.line.Available());
        std::memcpy(into + done, s_.line.Data(), n);
        s_.line.Consume(n);
        done += n;
    }
    return true;
}

// Skips noise until a start byte, then reads and checks the rest. number_ and data_ change only
// for a good block, while size_ is set as soon as the start byte is seen. Bad goes with badCode_
// and Fatal with fatalCode_.
BlockReceiver::Got BlockReceiver::ReadBlock(int firstByteMs) {
    if (s_.AbortRequested()) {
        fatalCode_ = s_.UserAbort();
        return Got::Fatal;
    }
    int noise = 0;
    for (;;) {
        int c = s_.Wait(firstByteMs);
        if (c == SOH || c == STX) {
            size_ = c == STX ? 1024 : 128;
            break;
        }
        switch (c) {
            case EOT:
                return Got::End;
            case CAN:
                // An unconfirmed CAN is skipped like noise, but does not count towards NoiseLimit.
                if (!s_.ConfirmCancel()) continue;
                fatalCode_ = s_.RemoteAbort();
                return Got::Fatal;
            case Line::Timeout:
                return Got::Timeout;
            case Line::Closed:
                return Got::Closed;
            case Session::Aborted:
                fatalCode_ = s_.UserAbort();
                return Got::Fatal;
            default:
                if (++noise > NoiseLimit) {
                    badCode_ = XferStatusGarbage;
                    return Got::Bad;
                }
        }
    }
    // Block number, its complement, up to 1024 data bytes and up to two check bytes. A 128-byte
    // block takes 132 bytes of it with a CRC and 131 with a checksum.
    uint8_t rest[2 + 1024 + 2];
    size_t length = 2 + size_ + (crc_ ? 2 : 1);
    if (!ReadExact(rest, length, 1000 + s_.line.MsFor(length))) {
        badCode_ = XferStatusTimeout;
        return Got::Bad;
    }
    // Block 5 carries 0x05 and 0xFA. The cast is needed because ~ works on int, whose upper bits
    // would make the comparison fail.
    if (rest[0] != static_cast<uint8_t>(~rest[1])) {
        badCode_ = XferStatusBlockMismatch;
        return Got::Bad;
    }
    const uint8_t* data = rest + 2;
    bool good;
    if (crc_)
        good = Crc16Of(data, size_) == ((rest[2 + size_] << 8) | rest[3 + size_]);
    else
        good = SumOf(data, size_) == rest[2 + size_];
    if (!good) {
        badCode_ = XferStatusCrcError;
        return Got::Bad;
    }
    number_ = rest[0];
    std::memcpy(data_, data, size_);
    return Got::Block;
}

// Returns 0 when the transfer may go on and a result code when it must end. The line is purged
// before the retry byte goes out, so that the remains of a damaged block are not taken for the
// repeat.
int BlockReceiver::Recover(int code, uint8_t retryByte) {
    s_.Error(code);
    if (streaming_ || s_.TooManyErrors()) {
        // A streaming sender cannot repeat anything: the only way out is to stop.
        return s_.GiveUp();
    }
    s_.line.Purge(100 + s_.line.MsFor(128), 5000 + s_.line.MsFor(2048));
    Answer(retryByte);
    return 0;
}

// The caller has already sent the first start character. A startByte of 0 means Xmodem, which may
// fall back to checksums; otherwise that byte is repeated until the first data block arrives.
int BlockReceiver::ReceiveData(ReceivedFile& file, bool sizeKnown, uint64_t size, uint8_t startByte) {
    // Eight bits wide like the number on the line, so block 0 follows block 255. The cast in the
    // repeat test below wraps the same way: with 0 expected, a repeat is 255.
    uint8_t expected = 1;
    bool started = false;
    bool eotOnce = false;
    int silentStarts = 0;
    uint64_t received = 0;
    for (;;) {
        // 1029 is the longest block: a start byte, two number bytes, 1024 data bytes and two CRC
        // bytes.
        Got got = ReadBlock(started ? s_.AnswerMs(1029) : StartRepeatMs);
        int r = 0;
        switch (got) {
            case Got::Block:
                if (number_ == expected && sizeKnown && received >= size) {
                    // A whole block past the size the sender announced: a
                    // sender that does not stop is stopped.
                    s_.Error(XferStatusBlockMismatch, "the sender went on past the " + std::to_string(size) +
                                                          " bytes it announced: stopped");
                    s_.line.SendCancel();
                    return XferStatusBlockMismatch;
                }
                if (number_ == expected) {
                    started = true;
                    eotOnce = false;
                    // The last block is padded past the file's end.
                    size_t n =
                        sizeKnown ? static_cast<size_t>(std::min<uint64_t>(size_, size - received)) : size_;
                    // With 1500 bytes announced and 1024-byte blocks, the first write takes 1024
                    // and the second 476. Without a known size the padding is written too.
                    r = file.Write(data_, n);
                    if (r) {
                        s_.WriteFailed(r, file.Stored());
                        s_.line.SendCancel();
                        return r;
                    }
                    received += n;
                    if (!streaming_) Answer(ACK);
                    ++expected;
                    s_.ClearErrors();
                    if (file.IsOpen() && n) s_.Progress(XferStatusReceivedBytes, static_cast<uint32_t>(n));
                } else if (number_ == static_cast<uint8_t>(expected - 1)) {
                    // Our acknowledgement was lost and the block came again; a
                    // repeated header also needs its start character again.
                    Answer(ACK);
                    if (number_ == 0 && startByte) Answer(startByte);
                } else {
                    s_.Error(XferStatusBlockMismatch);
                    s_.line.SendCancel();
                    return XferStatusBlockMismatch;
                }
                break;
            case Got::End:
                if (!streaming_ && !eotOnce) {
                    // A lone EOT may be a damaged block start: the sender must say it twice.
                    eotOnce = true;
                    Answer(NAK);
                    break;
                }
                Answer(ACK);
                if (sizeKnown && received < size) {
                    s_.Error(XferStatusBlockMismatch);
                    s_.line.SendCancel();
                    return XferStatusBlockMismatch;
                }
                return 0;
            case Got::Bad:
                r = Recover(badCode_, NAK);
                break;
            case Got::Timeout:
                // Only silence before the first block counts, and crc_ is tested last, so the
                // switch to checksums happens once. From then on NAK is the start character.
                if (!started && !startByte && ++silentStarts >= CrcTries && crc_) {
                    crc_ = false;  // an Xmodem sender that only knows checksums
                    silentStarts = 0;
                }
                r = Recover(XferStatusTimeout,
                            started ? NAK : (startByte ? startByte : (crc_ ? WantCrc : NAK)));
                break;
            case Got::Closed:
                return s_.RemoteAbort();
            case Got::Fatal:
                return fatalCode_;
        }
        if (r) return r;
    }
}

int BlockReceiver::ReceiveXmodem(const char* path) {
    ReceivedFile file;
    // Opened before the start character goes out, so a path that cannot be opened is reported
    // before the sender is invited to begin.
    int r = file.Open(path, ReceivedFile::Mode::Replace, FileHeader{});
    if (r) {
        s_.Error(r, file.OpenError());
        s_.line.SendCancel();
        return r;
    }
    s_.Ask(XferStatusXReceiveFile, const_cast<char*>(path));
    crc_ = true;
    Answer(WantCrc);
    r = ReceiveData(file, false, 0, 0);
    if (r) return r;
    r = file.Close(0, 0);
    if (r == XferStatusWriteError)
        s_.WriteFailed(r, file.Stored());
    else if (r)
        s_.Error(r);
    return r;
}

int BlockReceiver::ReceiveYmodem(const char* directory) {
    streaming_ = (s_.options & XferOptionG) != 0;
    const uint8_t start = streaming_ ? WantG : WantCrc;
    crc_ = true;
    int batchResult = 0;  // the error of a file that was skipped
    // One round per file; a header with an empty name ends the batch.
    for (unsigned filesDone = 0;; ++filesDone) {
        Answer(start);
        for (bool header = false; !header;) {
            Got got = ReadBlock(StartRepeatMs);
            int r = 0;
            switch (got) {
                case Got::Block:
                    if (number_ == 0) {
                        header = true;
                        break;
                    }
                    r = Recover(XferStatusBlockMismatch, start);
                    break;
                case Got::End:
                    Answer(ACK);  // the end of the last file, repeated
                    Answer(start);
                    break;
                case Got::Bad:
                    r = Recover(badCode_, start);
                    break;
                case Got::Timeout:
                    // Recover is not used here: in streaming mode it would give up at the first
                    // timeout, though the sender may just not have started yet.
                    s_.Error(XferStatusTimeout);
                    if (s_.TooManyErrors()) return s_.GiveUp();
                    Answer(start);
                    break;
                case Got::Closed:
                    // A sender that leaves between files may have lost its
                    // end-of-batch block (lrzsz flushes its output as it exits):
                    // every file so far arrived whole.
                    if (filesDone) return batchResult;
                    return s_.RemoteAbort();
                case Got::Fatal:
                    return fatalCode_;
            }
            if (r) return r;
        }
        s_.ClearErrors();
        FileHeader header = FileHeader::Decode(data_, size_);
        if (header.name.empty()) {
            Answer(ACK);
            return batchResult;
        }
        std::string path = ReceivedFile::JoinPath(directory, ReceivedFile::SafeName(header.name));
        std::string size = std::to_string(header.sizeKnown ? header.size : 0);
        // info borrows the buffers of path and size, so both strings must outlive the question.
        XferFileInfo info{path.data(), size.data()};
        bool exists = ReceivedFile::Exists(path);
        ReceivedFile file;
        ReceivedFile::Mode mode;
        // On a refusal the file stays unopened, yet its data is still read below, which keeps the
        // batch in step with the sender.
        if (ReceivedFile::ModeFor(s_.AskReceive(&info, exists), exists, false, mode)) {
            // A file that cannot be opened (a FIFO under its name, say) is
            // read off the line and dropped; the batch goes on and fails at
            // its end.
            if (int r = file.Open(path, mode, header)) {
                s_.Error(r, file.OpenError());
                batchResult = r;
            } else if (file.Path() != path) {
                s_.Ask(XferStatusReceivedAs, const_cast<char*>(file.Path().c_str()));
            }
        }
        s_.line.KeepTransferMode();
        Answer(ACK);
        // The sender waits for a second start character after the header's ACK before it sends
        // block 1.
        Answer(start);
        int r = ReceiveData(file, header.sizeKnown, header.size, start);
        if (r) return r;
        r = file.Close(header.mtime, header.mode);
        // A date that cannot be set is reported but does not stop the batch; any other failure to
        // close cancels it.
        if (r == XferStatusCantChangeDate) {
            s_.Error(r);
        } else if (r) {
            s_.WriteFailed(r, file.Stored());
            s_.line.SendCancel();
            return r;
        }
    }
}

}  // namespace giomt
