/*
 * Maps a status code to its fixed text through one switch. The texts are string literals: they
 * stay valid for the whole run, and a caller must not free or change them.
 */
#include "giomt/status_text.h"

#include "giomt/giomt.h"

const char* XferStatusText(int code) {
    switch (code) {
        case XferStatusRetryBlock:
            return "Retry Block";
        case XferStatusRetryPacket:
            return "Retry Packet";
        case XferStatusTimeout:
            return "Timeout";
        case XferStatusCrcError:
            return "CRC Error";
        case XferStatusSubpacketTooLong:
            return "Subpacket too long";
        case XferStatusBlockMismatch:
            return "Block Missmatch";
        case XferStatusGarbage:
            return "Garbage Subpacket";
        case XferStatusUserAbort:
            return "User Abort";
        case XferStatusRemoteAbort:
            return "Remote Abort";
        case XferStatusGivingUp:
            return "Giving Up";
        case XferStatusOutOfMemory:
            return "Out of Memory";
        case XferStatusCantOpen:
            return "Can't Open File";
        case XferStatusReadError:
            return "File Read Error";
        case XferStatusWriteError:
            return "File Write Error";
        case XferStatusCantChangeSize:
            return "Can't Change Size";
        case XferStatusCantChangeDate:
            return "Can't Change Date";
        // Unknown codes end here as well as progress codes, so a caller has to test for null
        // before printing; XferStatusSentPosition, for one, has no text.
        default:
            return nullptr;
    }
}
