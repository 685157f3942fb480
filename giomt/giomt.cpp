/*
 * Runs one transfer from the plain C entry points: each passes its protocol, direction and target
 * to Exported, which settles the descriptor and hands over to RunTransfer. That prepares the line,
 * lets Run pick the protocol class, and reports the end through the session. The target travels as
 * void*, so protocol and direction alone decide whether it is read as a path or as a file list.
 */
#include "giomt/giomt.h"

#include "giomt/block_receiver.h"
#include "giomt/block_sender.h"
#include "giomt/checksum.h"
#include "giomt/line.h"
#include "giomt/priority_scope.h"
#include "giomt/session.h"
#include "giomt/transfer.h"
#include "giomt/zmodem_receiver.h"
#include "giomt/zmodem_sender.h"

#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace giomt {

namespace {

int Run(Protocol protocol, Direction direction, void* target, Session& session) {
    bool send = direction == Direction::Send;
    switch (protocol) {
        case Protocol::Xmodem: {
            if (send) return BlockSender(session).SendXmodem(static_cast<const char*>(target));
            return BlockReceiver(session).ReceiveXmodem(static_cast<const char*>(target));
        }
        case Protocol::Ymodem:
            if (send) return BlockSender(session).SendYmodem(static_cast<XferFileNode*>(target));
            return BlockReceiver(session).ReceiveYmodem(static_cast<const char*>(target));
        case Protocol::Zmodem:
            // The Zmodem classes' answer is turned into 1 or 0, the reverse of X and Ymodem, where
            // 0 is success; Succeeded knows both conventions.
            if (send) return ZSender(session).Send(static_cast<XferFileNode*>(target)) ? 1 : 0;
            return ZReceiver(session, static_cast<const char*>(target)).Receive() ? 1 : 0;
    }
    return 0;
}

bool Succeeded(Protocol protocol, int result) {
    return protocol == Protocol::Zmodem ? result != 0 : result == 0;
}

// Opens the kit's own handle on the port unless the caller lent one.
int Exported(Protocol protocol, Direction direction, void* target, XferParams* params) {
    if (!params || !target) return XferSetupBadArguments;
    int port = static_cast<int>(params->com_handle ? params->com_handle : params->port_handle);
    if (fcntl(port, F_GETFD) < 0) return XferSetupBadPort;
    if (params->com_handle) return RunTransfer(protocol, direction, target, params, port, port);
    // The duplicate is numbered 3 or higher, clear of the standard streams, and is closed on exec.
    // It shares its status flags with the caller's descriptor, so non-blocking mode shows there
    // until the Line restores it, which happens before RunTransfer returns.
    int own = fcntl(port, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return XferSetupNoLine;
    int result = RunTransfer(protocol, direction, target, params, own, own);
    close(own);
    return result;
}

}  // namespace

int RunTransfer(Protocol protocol, Direction direction, void* target, XferParams* params, int inFd,
                int outFd) {
    if (!params || !target) return XferSetupBadArguments;
    try {
        PrepareCrcTables();
        // Destruction runs backwards: the session goes first, then the Line puts the terminal
        // back, and the priority scope ends last.
        PriorityScope priority(params->priority_class, params->priority_delta);
        Line line(inFd, outFd, params->line_speed);
        if (!line.Prepare()) return XferSetupBadPort;
        Session session(params, line);
        int result = Run(protocol, direction, target, session);
        // Unread input must be handed over before Finish, since code 30 is promised ahead of the
        // final 0 or -1.
        session.HandBackUnread();
        session.Finish(Succeeded(protocol, result));
        return result;
    } catch (const std::bad_alloc&) {
        // The session is already destroyed here, or was never built, so the two codes go straight
        // to the callback.
        if (params->status_callback) {
            params->status_callback(XferStatusOutOfMemory, nullptr, params);
            params->status_callback(XferStatusFailed, nullptr, params);
        }
        return protocol == Protocol::Zmodem ? 0 : XferStatusOutOfMemory;
    }
}

}  // namespace giomt

using giomt::Direction;
using giomt::Protocol;

int XferRecvXModem(char* file, XferParams* params) {
    return giomt::Exported(Protocol::Xmodem, Direction::Receive, file, params);
}

int XferSendXModem(char* file, XferParams* params) {
    return giomt::Exported(Protocol::Xmodem, Direction::Send, file, params);
}

int XferRecvYModem(char* directory, XferParams* params) {
    return giomt::Exported(Protocol::Ymodem, Direction::Receive, directory, params);
}

int XferSendYModem(XferFileNode* list, XferParams* params) {
    return giomt::Exported(Protocol::Ymodem, Direction::Send, list, params);
}

int XferRecvZModem(char* directory, XferParams* params) {
    return giomt::Exported(Protocol::Zmodem, Direction::Receive, directory, params);
}

int XferSendZModem(XferFileNode* list, XferParams* params) {
    return giomt::Exported(Protocol::Zmodem, Direction::Send, list, params);
}
