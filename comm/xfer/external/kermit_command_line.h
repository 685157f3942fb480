// The protocols of the C-Kermit module and the command line it gives kermit
// for a request:
//   -l PORT [option words] [-e RECPAC] -v WINSIZE (-s "NAME" ... | -C "COMMANDS")
// Each name is quoted, with quotes and backslashes escaped. A download runs
// kermit's RECEIVE after the settings that keep a sender's choices out of
// the user's files: only the last part of its names (no path), a fresh
// name for one that is taken, no disposition (no append, resend, mail or
// print) and no permissions from the sender; the overwrite bit never
// reaches a download.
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
// The commands of a download, given with -C (kermit runs them in order).
extern const char* const kKermitReceiveCommands;

struct KermitSettings {
    uint16_t receive_packet = 1024;
    uint16_t window_size = 4;
    uint8_t flags = kKermitBinary;
};

std::string KermitCommandLine(KermitDirection direction, uint32_t port, const KermitSettings& settings,
                              const std::vector<std::string>& names);

// The commands kermit reads before its command line (a command file named
// first): its CRT transfer display, which prints the progress in lines (on
// the terminal the module gives it as its console), and no question at its
// exit with the line still open.
std::string KermitCommandFile();

}  // namespace xfer_external
