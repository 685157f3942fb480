/*
 * Turns the kit's status callbacks into plain data a test can check, and returns the answers the
 * test chose beforehand. Params hands the kit the recorder's own address, Callback finds it again
 * through user_data, and the Saw functions search the codes gathered. Codes pile up across files,
 * while the progress count starts anew with each announced file.
 */
#include "recorder.h"

#include <algorithm>

#include "testsupport/files.h"

namespace giomt_test {

// The recorder must stay at this address while the kit uses the params, since user_data points to
// it.
XferParams Recorder::Params(int fd, uint32_t options) {
    XferParams params{};
    params.port_handle = static_cast<uint32_t>(fd);
    params.status_callback = &Recorder::Callback;
    params.priority_class = 2;
    params.options = options;
    params.user_data = this;
    return params;
}

bool Recorder::Saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

bool Recorder::SawAnyError() const {
    return std::any_of(codes.begin(), codes.end(),
                       [](int c) { return c >= 100 && c != XferStatusAbortPoll; });
}

int Recorder::Callback(int code, void* info, XferParams* params) {
    auto* self = static_cast<Recorder*>(params->user_data);
    // Polls and progress stay out of codes, so they cannot bury the events a test looks for.
    if (code != XferStatusAbortPoll && code != XferStatusSentPosition && code != XferStatusReceivedPosition &&
        code != XferStatusSentBytes && code != XferStatusReceivedBytes)
        self->codes.push_back(code);
    switch (code) {
        case XferStatusSentBytes:
        case XferStatusReceivedBytes:
            // An increment, unlike the position codes, which carry an absolute value.
            self->bytes += *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusSentPosition:
        case XferStatusReceivedPosition:
            self->bytes = *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusUnreadInput: {
            auto* unread = static_cast<XferBytes*>(info);
            self->unread.append(unread->data, unread->length);
            return 0;
        }
        case XferStatusResumed:
            self->resumedAt.push_back(*static_cast<uint32_t*>(info));
            self->bytes = *static_cast<uint32_t*>(info);
            return 0;
        case XferStatusXSendFile:
        case XferStatusXReceiveFile:
            self->started.push_back(static_cast<char*>(info));
            self->bytes = 0;
            return 0;
        case XferStatusSendFile:
            self->started.push_back(static_cast<XferFileInfo*>(info)->name);
            self->bytes = 0;
            return 0;
        case XferStatusReceiveFile: {
            auto* file = static_cast<XferFileInfo*>(info);
            self->started.push_back(file->name);
            self->bytes = 0;
            return testsupport::Exists(file->name) ? self->duplicateAnswer : XferAnswerWrite;
        }
        case XferStatusAbortPoll:
        case XferStatusUserAbort:
            // With abortAfterBytes at 300000, a poll at 299999 bytes gets 0 and one at 300000 gets
            // 1.
            if (self->abortNow || (self->abortAfterBytes && self->bytes >= self->abortAfterBytes)) {
                if (!self->abortAnsweredMs) self->abortAnsweredMs = testsupport::NowMs();
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace giomt_test
