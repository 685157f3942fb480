#include "xfer/xferint/xfer_status_callback.h"

#include "giomt/status_text.h"
#include "xfer/xferint/transfer_box.h"
#include "xfer/xferstat/file_names.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Errors after which the current file is not whole: it is shown as failed
// when it ends, even when the transfer goes on with the next one. A sender
// that cannot open a file reports it before that file starts, so the file
// in the box is a finished one.
bool LosesTheFile(int code, Engine engine) {
    if (code == XferStatusCantOpen) return IsReceive(engine);
    return code == XferStatusReadError || code == XferStatusWriteError || code == XferStatusCantChangeSize;
}

uint32_t CountOf(void* info) { return info != nullptr ? *static_cast<uint32_t*>(info) : 0; }

// Copies the existing file to a free name; false when it could not be kept.
bool KeepOldCopy(TransferBox& box, const char* name) {
    char* kept = MakeNewName(name);
    std::error_code error;
    bool copied = kept != nullptr && std::filesystem::copy_file(name, kept, error) && !error;
    if (!copied) {
        if (kept != nullptr) std::filesystem::remove(kept, error);
        box.PushToMessageList(DupStr("Can't keep the old file: skipped"));
    }
    delete[] kept;
    return copied;
}

// Code 26: the kit is about to open a received file of this name.
int AnswerDuplicate(TransferBox& box, const char* name) {
    if (!FileExists(name)) return XferAnswerWrite;
    if (box.zmodem && box.settings.zmodem_resume) return XferAnswerResume;
    if (!box.settings.skip_duplicates && KeepOldCopy(box, name)) return XferAnswerWrite;
    box.DoSkippedXfer();
    return XferAnswerSkip;
}

}  // namespace

extern "C" int XferStatusCallback(int code, void* info, XferParams* params) {
    auto& box = *static_cast<TransferBox*>(params->user_data);
    switch (code) {
        case XferStatusSucceeded:
            box.DoSuccesXfer();
            return 0;
        case XferStatusFailed:
            box.PushToMessageList(DupStr("Failed"));
            box.DoFailedXfer();
            return 0;
        case 1:
        case 2:
        case 3:
        case 21:
            return 0;
        case XferStatusSentBytes:
        case XferStatusReceivedBytes:
            box.IncrementSize(CountOf(info));
            return 0;
        case XferStatusSentPosition:
        case XferStatusReceivedPosition:
            box.SetXferSize(CountOf(info));
            return 0;
        case XferStatusResumed:
            box.file_bytes = CountOf(info);
            box.PushToMessageList(DupStr("Resuming File"));
            return 0;
        case XferStatusXSendFile: {
            const char* name = static_cast<const char*>(info);
            box.SetStartFileFileInfo(name, std::to_string(Length(name)).c_str());
            return 0;
        }
        case XferStatusSendFile: {
            auto* file = static_cast<XferFileInfo*>(info);
            box.SetStartFileFileInfo(file->name, file->size);
            return 0;
        }
        case XferStatusXReceiveFile:
            box.SetStartFileFileInfo(static_cast<const char*>(info), "0");
            return 0;
        case XferStatusReceiveFile: {
            auto* file = static_cast<XferFileInfo*>(info);
            box.SetStartFileFileInfo(file->name, file->size);
            return AnswerDuplicate(box, file->name);
        }
        case XferStatusUnreadInput: {
            auto* unread = static_cast<XferBytes*>(info);
            if (box.request != nullptr && box.request->unread_input != nullptr)
                box.request->unread_input(box.request->unread_context, unread->data, unread->length);
            return 0;
        }
        case XferStatusUserAbort:
            if (!box.user_abort_reported) {
                box.PushToMessageList(DupStr("User Abort"));
                box.CountError();
                box.user_abort_reported = true;
            }
            return box.abort_requested ? 1 : 0;
        case XferStatusAbortPoll:
            return box.abort_requested ? 1 : 0;
        default:
            break;
    }
    if (const char* text = XferStatusText(code)) {
        box.PushToMessageList(DupStr(text));
        box.CountError();
        if (LosesTheFile(code, box.engine)) box.MarkCurrentFileFailed();
        return 0;
    }
    std::printf("UnKnown Error %i\n", code);
    std::fflush(stdout);
    return 0;
}
