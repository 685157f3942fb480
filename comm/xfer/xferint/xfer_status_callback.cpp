#include "xfer/xferint/xfer_status_callback.h"

#include "giomt/status_text.h"
#include "xfer/xferint/transfer_box.h"
#include "xfer/xferstat/file_names.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Errors after which the current file is not whole: it is shown as failed
// when it ends, even when the transfer goes on with the next one. A sender
// that cannot open a file reports it before that file starts, so the file
// in the box is a finished one.
bool LosesTheFile(int code, Engine engine) {
    if (code == XferStatusCantOpen || code == XferStatusBlockMismatch) return IsReceive(engine);
    return code == XferStatusReadError || code == XferStatusWriteError || code == XferStatusCantChangeSize;
}

uint32_t CountOf(void* info) { return info != nullptr ? *static_cast<uint32_t*>(info) : 0; }

// Code 26: the kit is about to open a received file of this name. A file
// that is there already is never changed: Zmodem continues it only when the
// kit itself left it partial from this same file (else the new one gets a
// fresh name), and otherwise "SkipDup" says whether the new one is skipped
// or received under a fresh name.
int AnswerDuplicate(TransferBox& box, const char* name) {
    if (!FileExists(name)) return XferAnswerWrite;
    if (box.zmodem && box.settings.zmodem_resume) return XferAnswerResume;
    if (!box.settings.skip_duplicates) return XferAnswerRename;
    box.DoSkippedXfer();
    return XferAnswerSkip;
}

std::string WithoutDirectory(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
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
        case XferStatusReceivedAs: {
            const char* fresh = static_cast<const char*>(info);
            box.RenameCurrentFile(fresh);
            box.PushToMessageList(DupStr(("Received as " + WithoutDirectory(fresh)).c_str()));
            return 0;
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
        // Some errors come with a line that names what is wrong.
        std::string message = text;
        if (info != nullptr) message += std::string(": ") + static_cast<const char*>(info);
        box.PushToMessageList(DupStr(message.c_str()));
        box.CountError();
        if (LosesTheFile(code, box.engine)) box.MarkCurrentFileFailed();
        return 0;
    }
    std::printf("UnKnown Error %i\n", code);
    std::fflush(stdout);
    return 0;
}
