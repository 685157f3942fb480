// One transfer's dealings with its caller: the status callback (progress,
// file starts, errors, the abort poll), the error budget after which the
// kit gives up, and the waits on the line that keep polling for an abort.
#pragma once

#include "giomt/giomt.h"
#include "giomt/line.h"

#include <cstdint>
#include <string>

namespace giomt {

class Session {
public:
    static constexpr int Aborted = -3;  // a wait ended because the user asked to stop

    Session(XferParams* params, Line& line);

    int Ask(int code, void* info);
    // The duplicate question (code 26). Without a callback an existing file
    // is left alone.
    int AskReceive(XferFileInfo* info, bool exists);
    // After one CAN: true when a second follows within a second (a lone CAN
    // may be line noise).
    bool ConfirmCancel();
    // An error of the current file: reported, and counted towards giving up.
    // A detail (one line naming the file and what is wrong) goes to the
    // callback as the info.
    void Error(int code, const std::string& detail = {});
    // A received file could not be written: the position reported goes back
    // to what is on disk, then the error.
    void WriteFailed(int code, uint64_t bytesOnDisk);
    // True when the error budget of the current step is spent.
    bool TooManyErrors() const { return errorsInRow_ >= MaxErrorsInRow; }
    void ClearErrors() { errorsInRow_ = 0; }
    void Progress(int code, uint32_t value);
    // Polls the caller, at most a few times a second.
    bool AbortRequested();

    // One byte within timeoutMs, polling for an abort while it waits:
    // a byte, Line::Timeout, Line::Closed or Aborted.
    int Wait(int timeoutMs);

    // The three ways a transfer ends early; each reports its code and returns
    // it, for the caller to pass on.
    // From this side: the cancel sequence, then code 110.
    int UserAbort();
    int RemoteAbort() {
        Ask(XferStatusRemoteAbort, nullptr);
        return XferStatusRemoteAbort;
    }
    // The cancel sequence and code 112: the peer is told we stopped.
    int GiveUp();
    // What the kit read beyond the transfer's end goes back to the caller (code 30).
    void HandBackUnread();
    // The end of the whole transfer: code 0 or -1.
    void Finish(bool success) { Ask(success ? XferStatusSucceeded : XferStatusFailed, nullptr); }

    // Waits for the peer's answer to a request: ten seconds, longer on a slow line.
    int AnswerMs(size_t bytesInFlight) const;

    Line& line;
    uint32_t options;

private:
    static constexpr unsigned MaxErrorsInRow = 10;
    static constexpr int CancelQuietMs = 300;
    static constexpr int CancelDrainLimitMs = 3000;
    // The cancel sequence, then the peer's last data is drained.
    void Cancel();
    XferParams* params_;
    unsigned errorsInRow_ = 0;
    int64_t lastPollMs_ = 0;
    int64_t lastProgressMs_ = 0;
    bool abortSeen_ = false;
};

}  // namespace giomt
