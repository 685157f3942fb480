// The kit's common entry: one transfer of one protocol and direction over a
// pair of descriptors (the same one twice for a port). The six exported
// functions and the command-line program (standard input and output) use it.
#pragma once

#include "giomt/giomt.h"

namespace giomt {

enum class Protocol { Xmodem, Ymodem, Zmodem };
enum class Direction { Send, Receive };

// target: the file (Xmodem), the receive directory (Y/Zmodem receive) or the
// XferFileNode list (Y/Zmodem send). The result follows the exported
// functions' convention for the protocol.
int RunTransfer(Protocol protocol, Direction direction, void* target, XferParams* params, int inFd,
                int outFd);

}  // namespace giomt
