// The protocols of the C-Kermit module and the command line it gives kermit
// for a request:
//   -l PORT [-b SPEED] [option words] [-I] [-e RECPAC] -v WINSIZE (-s "NAME" ... | -r)
// On a line that loses nothing (TCP, a program's pseudo-terminal) kermit is
// told so (-I: streaming is allowed) and uses at least the packet length and
// window it takes by itself on such a connection (4000 and 30); on a serial
// line, or one the host does not name, it goes with the settings as they
// are and never streams. On a serial line kermit is told the line's speed,
// without which it refuses the device.
// Each name is quoted, with quotes and backslashes escaped. A download is
// kermit's RECEIVE (-r) after the settings, in its command file, that keep
// a sender's choices out of the user's files: only the last part of its
// names (no path), a fresh name for one that is taken, no disposition (no
// append, resend, mail or print) and no permissions from the sender; the
// overwrite bit never reaches a download. (As an action on the command line
// kermit ends when it is stopped; a RECEIVE among -C commands would leave it
// at its prompt on the console.)
#pragma once

#include "xfer/protocol_module.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xfer_external {

inline constexpr int kKermitProtocolCount = 2;
inline constexpr const char* kKermitUpload = "CKERMIT upload";
inline constexpr const char* kKermitDownload = "CKERMIT download";
extern const char* const kKermitProtocolNames[kKermitProtocolCount];

enum class KermitDirection { Unknown, Send, Receive };
KermitDirection FindKermitProtocol(const char* name);
ProtocolAbilities KermitAbilities(KermitDirection direction);

// The option bits of the "Flag" setting.
enum KermitFlag : uint8_t {
    kKermitBinary = 1 << 0,
    kKermitEighthBitPrefix = 1 << 1,
    kKermitOverwrite = 1 << 2,
    kKermitQuiet = 1 << 3,
};
extern const char* const kKermitFlagWords[4];
// The settings of a download, one command a line.
extern const char* const kKermitReceiveCommands;

struct KermitSettings {
    uint16_t receive_packet = 1024;
    uint16_t window_size = 4;
    uint8_t flags = kKermitBinary;
};

inline constexpr uint16_t kKermitReliablePacket = 4000;
inline constexpr uint16_t kKermitReliableWindow = 30;

// What kermit is told of the line.
struct KermitLine {
    bool reliable = false;
    uint32_t serialSpeed = 0;  // bits a second on a serial line; 0: not told
};
KermitLine KermitLineOf(const TransferRequest& request);

std::string KermitCommandLine(KermitDirection direction, uint32_t port, const KermitSettings& settings,
                              const std::vector<std::string>& names, const KermitLine& kind);

// The commands kermit reads before its command line (a command file named
// first, /dev/fd/N of a pipe): its CRT transfer display, which prints the progress in lines (on
// the terminal the module gives it as its console), no question at its
// exit with the line still open, and a download's settings.
std::string KermitCommandFile(KermitDirection direction);

}  // namespace xfer_external
